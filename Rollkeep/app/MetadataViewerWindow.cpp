/*
 * Builds a window around one photo's metadata view, or around a plain label when there is no
 * photo, and handles its closing. The view's title is passed on to the window as it changes.
 * Escape closes by way of closeEvent too, so a value still being typed is committed before the
 * window goes.
 */
#include "MetadataViewerWindow.h"

#include "AppContext.h"
#include "FocusedEdit.h"
#include "PhotoMetadataView.h"
#include "ScrollingContent.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

MetadataViewerWindow::MetadataViewerWindow(AppContext& context, std::optional<qint64> photoID, QWidget* parent)
    : QWidget(parent, Qt::Window), m_photoID(photoID)
{
    setObjectName(u"MetadataViewer"_s);
    // Closing destroys the window, so whoever keeps a pointer to it needs one that notices.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The window is as resizable as its content allows.
    layout->setSizeConstraint(QLayout::SetMinAndMaxSize);
    if (!photoID) {
        auto* missing = new QLabel(u"Missing Image"_s, this);
        missing->setAlignment(Qt::AlignCenter);
        missing->setMargin(40);
        layout->addWidget(missing);
        return;
    }
    m_view = new PhotoMetadataView(context, photoID);
    connect(m_view, &QWidget::windowTitleChanged, this, &QWidget::setWindowTitle);
    // On a screen shorter than the view the window scrolls it, so the
    // value fields under the picture stay within reach.
    layout->addWidget(new ScrollingContent(m_view, this));
}

void MetadataViewerWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MetadataViewerWindow::closeEvent(QCloseEvent* event)
{
    const QWidget* focus = QApplication::focusWidget();
    // The commit is not told which window it is for, so it is left out when the focus is in
    // another window.
    if (focus && focus->window() == this)
        FocusedEdit::commit();
    QWidget::closeEvent(event);
}
