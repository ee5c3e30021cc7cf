#pragma once
// The playlist for assistive technology: a list whose items are its rows, with their titles,
// the selection and which one plays. Rows are answered from the list's model when asked: a list
// of 10,000 entries makes no objects until a screen reader looks at them, and what was made for
// rows by index is dropped when rows come or go, so a query never reads a row that moved.

#include <QAccessibleWidget>
#include <QPointer>
#include <cstdint>
#include <map>

namespace korvel::playlist_control {
class FancyList;
}

namespace korvel::accessibility {

class AccessibleFancyList : public QAccessibleWidget {
public:
    explicit AccessibleFancyList(playlist_control::FancyList* list);
    ~AccessibleFancyList() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    QString text(QAccessible::Text t) const override;

    playlist_control::FancyList* list() const;

private:
    void dropStaleRows() const;

    // Row interfaces made so far, by row, and the rows' revision they belong to.
    mutable std::map<int, QAccessible::Id> rows_;
    mutable std::uint64_t revision_ = 0;
};

class AccessibleListRow : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    AccessibleListRow(playlist_control::FancyList* list, int row);

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // Select: the row becomes the selection; press: it plays, as Enter on it does.
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

    int row() const { return row_; }

private:
    QPointer<playlist_control::FancyList> list_;
    int row_;
};

}  // namespace korvel::accessibility
