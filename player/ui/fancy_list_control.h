/*
 * Adapts the list widget to the core's playlist interface, so that player logic works on indexes,
 * strings and pictures without touching the widget. Each call goes straight to the list's model
 * and nothing is cached here, so answers reflect the model's present state.
 */
#pragma once
// FancyList1 as the player's logic sees it: the list widget's model behind the core's
// playlist control interface.

#include "player/core/playlist_control.h"
#include "player/playlist_control/fancy_list.h"

namespace korvel::ui {

class FancyListControl : public core::PlaylistControl {
public:
    explicit FancyListControl(playlist_control::FancyList& list) : list_(list) {}

    int Count() const override { return list_.Model().Count(); }
    int SelectedItem() const override { return list_.Model().SelectedItem(); }
    void setSelectedItem(int index) override { list_.Model().SetSelectedItem(index); }
    std::string SelectedText() const override { return list_.Model().SelectedText().toStdString(); }
    void AddItem(const std::string& title, const QImage& picture) override;
    void RemoveItem(int index) override { list_.Model().RemoveItem(index); }
    void Clear() override { list_.Model().Clear(); }
    void setImageSize(int width, int height) override {
        list_.Model().SetImageWidth(width);
        list_.Model().SetImageHeight(height);
    }
    void setItemHeight(int height) override { list_.Model().SetItemHeight(height); }

private:
    // Held by reference and not owned, so the list must outlive this adapter.
    playlist_control::FancyList& list_;
};

}  // namespace korvel::ui
