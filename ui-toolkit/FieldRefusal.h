#pragma once

class QString;
class QWidget;

// Says where the user looks why a field did not take what was typed: the
// reason becomes the field's tooltip (which screen readers read as its
// description) and shows at once under the field. It is shown once the
// event at hand is over, so that a refusal on the focus leaving the field
// outlasts the focus arriving elsewhere, which would close a tooltip shown
// straight away.
namespace FieldRefusal {

void show(QWidget* field, const QString& message);

} // namespace FieldRefusal
