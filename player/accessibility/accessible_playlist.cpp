/*
 * Presents the playlist to assistive technology as a list with one child per model row. Row
 * interfaces are made on demand by child, registered with Qt and cached by index; childAt and
 * focusChild go through it too, so they share the cache and its check for staleness. A row object
 * holds just the list and an index and asks the model for everything else. Row actions change the
 * model's selection, and a press also has the bridged player play the entry.
 */
#include "player/accessibility/accessible_playlist.h"

#include "player/accessibility/accessibility.h"
#include "player/core/player_view.h"
#include "player/playlist_control/fancy_list.h"

#include <QWidget>
#include <QWindow>

namespace korvel::accessibility {

using playlist_control::FancyList;

AccessibleFancyList::AccessibleFancyList(FancyList* list) : QAccessibleWidget(list, QAccessible::List) {
    revision_ = list->Model().Revision();
}

// Qt holds the registered rows under their ids, so they must be deleted through it. The list
// itself is not touched here.
AccessibleFancyList::~AccessibleFancyList() {
    for (const auto& [row, id] : rows_) QAccessible::deleteAccessibleInterface(id);
}

FancyList* AccessibleFancyList::list() const { return static_cast<FancyList*>(widget()); }

// Const because the const child calls it; the cache is mutable for that reason. After a new
// revision, row pointers handed out before are dangling and must be asked for again.
void AccessibleFancyList::dropStaleRows() const {
    const std::uint64_t now = list()->Model().Revision();
    if (now == revision_) return;
    revision_ = now;
    // Delete before clearing the map: it holds the only ids by which this class can release the
    // rows.
    for (const auto& [row, id] : rows_) QAccessible::deleteAccessibleInterface(id);
    rows_.clear();
}

int AccessibleFancyList::childCount() const { return list()->Model().Count(); }

QAccessibleInterface* AccessibleFancyList::child(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    // Must come before the lookup, or an index could find a row made for an earlier revision.
    dropStaleRows();
    if (const auto found = rows_.find(index); found != rows_.end())
        return QAccessible::accessibleInterface(found->second);
    auto* row = new AccessibleListRow(list(), index);
    // Registration hands the row to Qt's cache; from here on it is released by id, not with
    // delete.
    rows_[index] = QAccessible::registerAccessibleInterface(row);
    return row;
}

int AccessibleFancyList::indexOfChild(const QAccessibleInterface* child) const {
    // Role and parent are checked before the static_cast below, since the caller may pass an
    // interface of another class.
    if (!child || child->role() != QAccessible::ListItem || child->parent() != this) return -1;
    const int row = static_cast<const AccessibleListRow*>(child)->row();
    return row < childCount() ? row : -1;
}

QAccessibleInterface* AccessibleFancyList::childAt(int x, int y) const {
    const QPoint local = list()->mapFromGlobal(QPoint(x, y));
    // HitTest sees only the height, so points beside the list have to be ruled out here.
    if (!list()->rect().contains(local)) return nullptr;
    const int row = list()->Model().HitTest(local.y());
    return row >= 0 ? child(row) : nullptr;
}

QAccessibleInterface* AccessibleFancyList::focusChild() const {
    const int selected = list()->Model().SelectedItem();
    if (!list()->hasFocus() || selected < 0 || selected >= childCount()) return nullptr;
    return child(selected);
}

QString AccessibleFancyList::text(QAccessible::Text t) const {
    if (t == QAccessible::Name && list()->accessibleName().isEmpty()) return QStringLiteral("Playlist");
    return QAccessibleWidget::text(t);
}

AccessibleListRow::AccessibleListRow(FancyList* list, int row) : list_(list), row_(row) {}

// The guarded pointer turns null when the list is destroyed, and the count is read afresh, so a
// row object that outlives its list or its row answers as invalid.
bool AccessibleListRow::isValid() const { return list_ && row_ >= 0 && row_ < list_->Model().Count(); }

QWindow* AccessibleListRow::window() const {
    return list_ && list_->window() ? list_->window()->windowHandle() : nullptr;
}

QAccessibleInterface* AccessibleListRow::parent() const {
    return list_ ? QAccessible::queryAccessibleInterface(list_.data()) : nullptr;
}

QString AccessibleListRow::text(QAccessible::Text t) const {
    if (!isValid()) return {};
    if (t == QAccessible::Name) return list_->Model().Item(row_).Text;
    return {};
}

QRect AccessibleListRow::rect() const {
    if (!isValid()) return {};
    // Clipped to the visible part of the list: a row 20 high that starts at -5 is reported from 0
    // with a height of 15.
    const QRect local = list_->Model().RowRect(row_).intersected(list_->rect());
    return QRect(list_->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::State AccessibleListRow::state() const {
    QAccessible::State s;
    if (!isValid()) {
        s.invalid = true;
        return s;
    }
    s.selectable = true;
    s.focusable = true;
    const bool selected = list_->Model().IsSelected(row_);
    s.selected = selected;
    // The list widget holds the keyboard focus, not the row, so a selected row counts as focused
    // while the list has it.
    s.focused = selected && list_->hasFocus();
    const auto visible = list_->Model().VisibleRows();
    // The last visible row is included: with rows 10 to 19 visible, 19 is on screen and 20 is not.
    s.offscreen = !list_->isVisible() || row_ < visible.first || row_ > visible.last;
    s.invisible = !list_->isVisible();
    return s;
}

void* AccessibleListRow::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
}

namespace {
const QString& selectAction() {
    static const QString name = QStringLiteral("select");
    return name;
}
}  // namespace

QStringList AccessibleListRow::actionNames() const { return {selectAction(), pressAction()}; }

// Selecting and scrolling happen for either action, as a press includes them; only a press goes on
// to play.
void AccessibleListRow::doAction(const QString& actionName) {
    if (!isValid()) return;
    list_->Model().SetSelectedItem(row_);
    list_->Model().ScrollIntoView(row_);
    if (actionName != pressAction()) return;
    core::PlayerView* player = BridgedPlayer();
    // The command takes the entry's id, not the row number; with no player or no entry at that
    // row, nothing plays.
    if (const core::PlaylistEntry* entry = player ? player->entryAt(row_) : nullptr) player->Execute("playEntry", entry->id);
}

QStringList AccessibleListRow::keyBindingsForAction(const QString& actionName) const {
    if (actionName == pressAction()) return {QStringLiteral("Return")};
    return {};
}

}  // namespace korvel::accessibility
