#pragma once
// An options host for tests: the settings file as a record in memory, and a log of the calls.

#include "player/options/options_host.h"

#include <QColor>
#include <QImage>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace korvel::test {

class FakeOptionsHost : public options::OptionsHost {
public:
    core::Settings LoadConfigurations() override {
        calls.push_back("load");
        return file;
    }
    void ApplyOptions(const core::Settings& settings) override {
        calls.push_back("apply");
        applied.push_back(settings);
        file = settings;  // the player saves what it takes
    }
    void SetLoadedOptions() override { calls.push_back("setLoaded"); }
    bool resumeEnabled() override { return resume; }
    void setResumeEnabled(bool enabled) override { resume = enabled; }
    QImage typeIcon(int index) override {
        if (icon) return icon(index);
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(IconColour(index));
        return image;
    }

    // A colour of its own per type.
    static QColor IconColour(int index) { return QColor::fromHsv((index * 15) % 360, 200, 220); }
    int count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }

    core::Settings file;
    bool resume = true;
    std::vector<core::Settings> applied;
    std::vector<std::string> calls;
    std::function<QImage(int)> icon;  // replaces the plain colour blocks
};

}  // namespace korvel::test
