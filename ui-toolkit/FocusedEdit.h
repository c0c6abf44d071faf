#pragma once

// A command that reads or changes what the user is editing (a write of
// metadata, a refresh, a deletion, another selection) first takes what is
// typed in the focused text field or date and time field, as a click
// elsewhere would. Those are the controls whose edit waits for the focus to
// leave; the others write as they change. Menus and buttons that take no
// focus, and shortcuts, would otherwise act on the value stored before the
// edit, while the field shows the typed one.
namespace FocusedEdit {

// The focused text field (or spin box, date and time fields included) loses
// the focus and takes it back (an item view's field, closed by it, leaves
// the focus to its view): whatever the field does when the focus leaves
// (commit its edit, report a value it refuses) is done before this returns.
// Nothing happens when no such field has the focus.
void commit();

} // namespace FocusedEdit
