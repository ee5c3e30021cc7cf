#pragma once
// The playlist control as the player's logic sees it: rows of a title and a picture, and the
// selected row (-1 for none). Writes of a selection outside the rows are ignored.

#include <QImage>
#include <string>

namespace korvel::core {

class PlaylistControl {
public:
    virtual ~PlaylistControl() = default;
    virtual int Count() const = 0;
    virtual int SelectedItem() const = 0;
    virtual void setSelectedItem(int index) = 0;
    virtual std::string SelectedText() const = 0;
    virtual void AddItem(const std::string& title, const QImage& picture) = 0;
    // Keeps the selection on index while a row is there.
    virtual void RemoveItem(int index) = 0;
    virtual void Clear() = 0;
    virtual void setImageSize(int width, int height) = 0;  // the thumbnail box
    virtual void setItemHeight(int height) = 0;
};

}  // namespace korvel::core
