#include "MetadataViewerWindow.h"

#include "AppContext.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

MetadataViewerWindow::MetadataViewerWindow(AppContext&, std::optional<qint64> photoID, QWidget* parent)
    : QWidget(parent, Qt::Window), m_photoID(photoID)
{
    setObjectName(u"MetadataViewer"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    if (!photoID) {
        auto* missing = new QLabel(u"Missing Image"_s, this);
        missing->setAlignment(Qt::AlignCenter);
        layout->addWidget(missing);
    }
    resize(800, 600);
}
