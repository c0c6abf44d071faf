/*
 * Runs the first-run sheet as a view of the OnboardingManager, which holds the current step and
 * the records being entered. Back and Continue go to the manager; its selectionChanged signal
 * brings control to showStep(), which swaps the page, sets the buttons and may start an animation.
 * The entry forms read and write the manager's records through bindings, so their values outlast
 * the page widgets. Skip, or a true result from next(), leads to complete(), which must set
 * m_complete before the dialog can close.
 */
#include "Onboarding.h"
#include "OnboardingStepCases.h"

#include "AppContext.h"
#include "CameraForm.h"
#include "FilmStockForm.h"
#include "LensForm.h"
#include "ObservedQueries.h"
#include "OnboardingHeader.h"
#include "OnboardingIntroPage.h"
#include "OnboardingManager.h"
#include "OnboardingProgress.h"
#include "QueryBinding.h"
#include "ScrollingContent.h"
#include "UserDefaults.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSet>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr QSize pageSize(420, 375);

// Page changes move like a critically damped spring that settles in about
// half a second: fast at first, then slowing to rest without overshoot.
constexpr int pageChangeMilliseconds = 500;
const QEasingCurve pageChangeCurve(QEasingCurve::OutCubic);

// The two steps that share one OnboardingIntroPage; a move to either of them is also what
// showStep() animates.
bool isIntroStep(OnboardingStep step)
{
    return step == OnboardingStep::welcome || step == OnboardingStep::features;
}

// Text that fades out towards its bottom edge.
class FadingText : public QLabel {
public:
    FadingText(const QString& text, QWidget* parent)
        : QLabel(text, parent)
    {
        setWordWrap(true);
        QPalette placeholder = palette();
        placeholder.setColor(QPalette::WindowText, placeholder.color(QPalette::PlaceholderText));
        setPalette(placeholder);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Drawn off screen first, because the fade works on the alpha of the text alone. The image
        // is sized in device pixels: a 200 by 300 label at ratio 2 gets 400 by 600.
        QImage image(size() * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(devicePixelRatioF());
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(contentsRect(), int(alignment()) | Qt::TextWordWrap, text());
        // DestinationIn keeps the text's colour and multiplies its alpha by that of the gradient,
        // so halfway down the text is about half opaque.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QLinearGradient fade(0, 0, 0, height());
        fade.setColorAt(0, Qt::black);
        fade.setColorAt(1, Qt::transparent);
        painter.fillRect(rect(), fade);
        painter.end();
        QPainter(this).drawImage(0, 0, image);
    }
};

} // namespace

Onboarding* Onboarding::present(AppContext& context, CustomsManager defaultModels, QWidget* folderImporter,
                                QWidget* window)
{
    // Created without a parent; the sheet's constructor adopts it, so it is deleted together with
    // the sheet.
    auto* manager = new OnboardingManager(OnboardingStep::welcome, context.database, std::move(defaultModels));
    auto* sheet = new Onboarding(context, manager, folderImporter, window);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->show();
    return sheet;
}

Onboarding::Onboarding(AppContext& context, OnboardingManager* manager, QWidget* folderImporter, QWidget* parent)
    : QDialog(parent)
    , m_context(context)
    , m_manager(manager)
    , m_folderImporter(folderImporter)
{
    m_manager->setParent(this);
    setWindowTitle(tr("Welcome to Rollkeep"));
    // No close button: the sheet ends only through Skip or Finish.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint) & ~Qt::WindowCloseButtonHint
                   & ~Qt::WindowContextHelpButtonHint);
    // The drop target may be null; the last page is then empty.
    if (m_folderImporter) {
        m_folderImporter->setParent(this);
        m_folderImporter->hide();
    }

    // Before the progress marks follow the step, so that a page change
    // still sees them as they were.
    connect(m_manager, &OnboardingManager::selectionChanged, this, &Onboarding::showStep);

    auto* root = new QVBoxLayout(this);
    m_pageFrame = new QWidget(this);
    // One fixed size for all steps, so the sheet does not change size as pages come and go.
    m_pageFrame->setFixedSize(pageSize);
    m_pageArea = new QVBoxLayout(m_pageFrame);
    m_pageArea->setContentsMargins(0, 0, 0, 0);
    // The marks stand above every page from the default models on.
    m_progress = new OnboardingProgress(*m_manager, 12, m_pageFrame);
    // While the marks show, they leave a page at most 325 of the frame's 375 pixels in height.
    m_progress->setFixedHeight(50);
    m_pageArea->addWidget(m_progress);
    // On a screen shorter than the sheet the page scrolls above the
    // buttons, which stay in reach and cover none of its fields.
    m_pageScroll = new ScrollingContent(m_pageFrame, this);
    root->addWidget(m_pageScroll, 1, Qt::AlignHCenter);

    m_error = new QLabel(this);
    m_error->setWordWrap(true);
    QPalette alert = m_error->palette();
    alert.setColor(QPalette::WindowText, QColor(0xc0, 0x1c, 0x28));
    m_error->setPalette(alert);
    m_error->hide();
    root->addWidget(m_error);

    auto* buttons = new QHBoxLayout;
    m_skip = new QPushButton(tr("Skip"), this);
    m_skip->setFlat(true);
    // Skip and Back give up autoDefault so that neither becomes the default button on taking
    // focus, and Enter stays with Continue.
    m_skip->setAutoDefault(false);
    m_back = new QPushButton(tr("Back"), this);
    m_back->setAutoDefault(false);
    m_continue = new QPushButton(tr("Continue"), this);
    m_continue->setDefault(true);
    buttons->addWidget(m_skip);
    buttons->addStretch(1);
    buttons->addWidget(m_back);
    buttons->addWidget(m_continue);
    root->addLayout(buttons);

    connect(m_skip, &QPushButton::clicked, this, &Onboarding::skip);
    connect(m_back, &QPushButton::clicked, m_manager, &OnboardingManager::previous);
    connect(m_continue, &QPushButton::clicked, this, &Onboarding::proceed);
    connect(m_manager, &OnboardingManager::saveFailed, this, [this](const QString& description) {
        m_error->setText(tr("The models could not be saved: %1").arg(description));
        m_error->show();
    });
    // The signal reports later changes only, so the first page is built by hand. With m_shown
    // still empty it appears without animation.
    showStep();
}

QStringList Onboarding::shuffledFilmNames() const
{
    QStringList names;
    QSet<QString> seen;
    for (const RKFilmStock& film : m_manager->importer().filmStocks) {
        const QString name = film.description();
        // Film stocks with the same description give one entry, so the list can be shorter than
        // filmStocks.
        if (!seen.contains(name)) {
            seen.insert(name);
            names.append(name);
        }
    }
    std::shuffle(names.begin(), names.end(), *QRandomGenerator::global());
    return names;
}

// Brings the sheet to the manager's current step. The order matters: a running animation is ended
// first, the old page is captured while it still stands, and only then is it replaced.
void Onboarding::showStep()
{
    const OnboardingStep step = m_manager->selection();
    const std::optional<OnboardingStep> shown = m_shown;
    m_shown = step;
    // A change that is still moving ends where it was going first.
    finishTransition();
    // Welcome to features animates, and so does going back from the default models to features;
    // default models to film does not. A hidden sheet does not animate either.
    const bool animated = shown && *shown != step && isIntroStep(step) && isVisible();
    showButtons(step);

    // Between the first two pages the page stays; its header changes.
    if (m_intro && shown && isIntroStep(*shown) && isIntroStep(step)) {
        const bool features = step == OnboardingStep::features;
        if (animated)
            startTransition(m_intro->animateFeatures(features, pageChangeCurve, pageChangeMilliseconds));
        else
            m_intro->showFeatures(features);
        return;
    }

    // Grabbed before the page and the marks change below. Ending the last transition earlier keeps
    // its half-faded snapshot out of this picture.
    const QPixmap before = animated ? m_pageFrame->grab() : QPixmap();
    // The folder drop target outlives the pages: it is lent to the last one.
    if (m_folderImporter) {
        // Moved back to the sheet before the page goes, since a page deletes its children with it.
        m_folderImporter->hide();
        m_folderImporter->setParent(this);
    }
    // The old page may be the one whose button started this change: it goes
    // once the event that started it is handled.
    if (m_page) {
        m_page->hide();
        m_page->setParent(nullptr);
        m_page->deleteLater();
    }
    // Both pointed into the old page. A null m_intro also makes the next intro step build a new
    // page instead of changing a header that is gone.
    m_content = nullptr;
    m_intro = nullptr;

    m_page = new QWidget;
    auto* layout = new QVBoxLayout(m_page);
    layout->setContentsMargins(0, 0, 0, 0);
    m_progress->setVisible(OnboardingSteps::progressSteps().contains(step));
    if (isIntroStep(step)) {
        m_intro = new OnboardingIntroPage(step == OnboardingStep::features, m_page);
        m_content = m_intro->header();
        layout->addWidget(m_intro);
    } else {
        m_content = makeContent(step);
        m_content->setParent(m_page);
        layout->addWidget(m_content, 1);
        // The drop target was hidden explicitly, and showing its parent would not bring it back.
        m_content->show();
    }
    m_pageArea->addWidget(m_page, 1);
    // Each page opens at its top, wherever the last one was scrolled to.
    m_pageScroll->ensureVisible(0, 0);
    if (animated)
        startTransition(fadeOut(before));
}

void Onboarding::showButtons(OnboardingStep step)
{
    // Compares raw values, so it relies on the steps being numbered in page order.
    m_skip->setVisible(OnboardingSteps::rawValue(step) >= OnboardingSteps::rawValue(OnboardingStep::defaultModels));
    m_back->setEnabled(!isFirstCase(step));
    m_continue->setText(isLastCase(step) ? tr("Finish") : tr("Continue"));
    // A message from a failed save goes away as soon as the sheet moves to another step.
    m_error->hide();
}

QAbstractAnimation* Onboarding::fadeOut(const QPixmap& before)
{
    // The old page as it looked, over the new one until it has faded.
    auto* snapshot = new QLabel(m_pageFrame);
    snapshot->setPixmap(before);
    // The snapshot is in no layout, so it is placed by hand, over the marks as well as the page.
    snapshot->setGeometry(m_pageFrame->rect());
    // Clicks reach the new page while the old one is still fading.
    snapshot->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* opacity = new QGraphicsOpacityEffect(snapshot);
    snapshot->setGraphicsEffect(opacity);
    snapshot->show();
    snapshot->raise();
    auto* fade = new QPropertyAnimation(opacity, "opacity");
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    fade->setEasingCurve(pageChangeCurve);
    fade->setDuration(pageChangeMilliseconds);
    // The label is the context object, so the handler is dropped if the label is destroyed first.
    connect(fade, &QAbstractAnimation::finished, snapshot, [snapshot] {
        snapshot->hide();
        snapshot->deleteLater();
    });
    return fade;
}

void Onboarding::startTransition(QAbstractAnimation* animation)
{
    // As a child of the sheet, the animation cannot outlive it.
    animation->setParent(this);
    m_transition = animation;
    connect(animation, &QAbstractAnimation::finished, this, [this, animation] {
        // A newer transition may already be stored here, and the end of an older one must not
        // clear it.
        if (m_transition == animation)
            m_transition = nullptr;
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void Onboarding::finishTransition()
{
    if (QAbstractAnimation* running = m_transition) {
        // Cleared first, so pageTransition() already reports none while the finished handlers run.
        m_transition = nullptr;
        // Jumping to the end stops it, as if it had run its course.
        running->setCurrentTime(running->totalDuration());
        running->stop();
    }
}

// Makes the content for one step without a parent; showStep() puts it into the page. Bindings
// capture the manager rather than a record, so a form opened again after Back shows what was
// entered before.
QWidget* Onboarding::makeContent(OnboardingStep step)
{
    OnboardingManager* manager = m_manager;
    switch (step) {
    case OnboardingStep::defaultModels:
        return makeDefaultModelsPage();
    case OnboardingStep::film: {
        auto* form = new FilmStockForm(
            Binding<RKFilmStock>([manager] { return manager->newFilm(); },
                                 [manager](const RKFilmStock& film) { manager->setNewFilm(film); }),
            {});
        // A child of the form, so the query ends with the page that uses it.
        auto* processes = new QueryBinding<FilmProcess::Query>(m_context.database, FilmProcess::Query{true, false}, form);
        connect(processes, &QueryBindingBase::resultDelivered, form,
                [form, processes] { form->setProcesses(processes->value()); });
        return form;
    }
    case OnboardingStep::camera:
        return new CameraForm(m_context,
                              Binding<RKCamera>([manager] { return manager->newCamera(); },
                                                [manager](const RKCamera& camera) { manager->setNewCamera(camera); }));
    case OnboardingStep::lens:
        return new LensForm(m_context, Binding<RKLens>([manager] { return manager->newLens(); },
                                                       [manager](const RKLens& lens) { manager->setNewLens(lens); }));
    case OnboardingStep::folder:
        // Lent, not created: the same widget comes back on each visit to this step. The pointer is
        // a QPointer, so it reads as null if the widget has been deleted.
        if (m_folderImporter)
            return m_folderImporter;
        return new QWidget;
    // showStep() builds the intro pages itself and does not come here for them.
    case OnboardingStep::welcome:
    case OnboardingStep::features:
        break;
    }
    return new QWidget;
}

QWidget* Onboarding::makeDefaultModelsPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* toggle = new QCheckBox(tr("Add common film stocks?"), page);
    // The state is read from the manager, so a choice made earlier survives leaving the page and
    // returning.
    toggle->setChecked(m_manager->includeDefaultModels());
    connect(toggle, &QCheckBox::toggled, m_manager, &OnboardingManager::setIncludeDefaultModels);
    layout->addWidget(toggle, 0, Qt::AlignHCenter);

    auto* films = new FadingText(QLocale().createSeparatedList(shuffledFilmNames()), page);
    films->setObjectName(QStringLiteral("defaultFilmList"));
    films->setFixedWidth(200);
    films->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The list takes the height left below the check box, and the fade stretches over all of it.
    films->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    layout->addWidget(films, 1, Qt::AlignHCenter);
    return page;
}

void Onboarding::skip()
{
    // Nothing entered on the way is stored, and no default model imported.
    complete();
}

void Onboarding::proceed()
{
    // False covers two cases: the manager moved on and showStep() has run, or the save failed and
    // the message is showing. The sheet stays open in both.
    if (m_manager->next())
        complete();
}

void Onboarding::complete()
{
    m_context.defaults.setOnboardingComplete(true);
    // Set before accept(), because closeEvent() and reject() turn a request away while it is
    // false.
    m_complete = true;
    accept();
}

// QDialog sends Escape here; until the onboarding is complete, the key has no effect.
void Onboarding::reject()
{
    if (m_complete)
        QDialog::reject();
}

void Onboarding::closeEvent(QCloseEvent* event)
{
    // Catches close requests from the window system, which can arrive even without a close button
    // in the title bar.
    if (!m_complete)
        event->ignore();
    else
        QDialog::closeEvent(event);
}
