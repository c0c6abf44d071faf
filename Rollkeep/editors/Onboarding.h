#pragma once

#include "CustomsManager.h"
#include "OnboardingStep.h"

#include <QAbstractAnimation>
#include <QDialog>
#include <QPointer>

#include <optional>

struct AppContext;
class OnboardingIntroPage;
class OnboardingManager;
class OnboardingProgress;
class QLabel;
class QPixmap;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// The first-run sheet: welcome, features, the offer of the default models,
// a first film stock, camera and lens, and a first folder of scans. It
// closes only through "Skip" (from the third page on) or a "Finish" whose
// save succeeded; both mark the onboarding complete. Nothing is stored
// before "Finish", except folders dropped on the last page, which become
// rolls at once.
//
// Moving to the first two pages animates (between them the header changes
// and the feature list fades; from a later page the old page fades out over
// the new one); moving to any later page is immediate.
class Onboarding : public QDialog {
    Q_OBJECT

public:
    // What the main window calls at launch while the onboarding is not
    // complete: a new sheet over `window` (deleted when it closes) on a new
    // OnboardingManager at the first page. It does not block `window`, so
    // that the window can still be closed to quit; the caller keeps the
    // window's content from being used meanwhile. `folderImporter`
    // is the folder drop target shown on the last page; the sheet takes it.
    static Onboarding* present(AppContext& context, CustomsManager defaultModels, QWidget* folderImporter,
                               QWidget* window);

    // Takes `manager` and `folderImporter` as its children.
    Onboarding(AppContext& context, OnboardingManager* manager, QWidget* folderImporter, QWidget* parent = nullptr);

    OnboardingManager& manager() const { return *m_manager; }
    QPushButton* skipButton() const { return m_skip; }
    QPushButton* backButton() const { return m_back; }
    QPushButton* continueButton() const { return m_continue; }
    // The content of the current page (below the progress marks).
    QWidget* pageContent() const { return m_content; }
    // The fixed frame the pages and the progress marks stand in.
    QWidget* pageArea() const { return m_pageFrame; }
    // The page change under way; none once it has ended.
    QAbstractAnimation* pageTransition() const { return m_transition; }
    // Why the last "Finish" failed; hidden after a successful step.
    QLabel* errorLabel() const { return m_error; }

    // The film stocks of the default models as the page lists them: each
    // manufacturer and name once, in a new random order each time.
    QStringList shuffledFilmNames() const;

    // Escape does not close the sheet.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showStep();
    void showButtons(OnboardingStep step);
    void startTransition(QAbstractAnimation* animation);
    void finishTransition();
    QAbstractAnimation* fadeOut(const QPixmap& before);
    QWidget* makeContent(OnboardingStep step);
    QWidget* makeDefaultModelsPage();
    void skip();
    void proceed();
    void complete();

    AppContext& m_context;
    OnboardingManager* m_manager;
    QPointer<QWidget> m_folderImporter;
    QWidget* m_pageFrame;
    QScrollArea* m_pageScroll;
    QVBoxLayout* m_pageArea;
    OnboardingProgress* m_progress;
    QWidget* m_page = nullptr;
    QWidget* m_content = nullptr;
    OnboardingIntroPage* m_intro = nullptr;
    std::optional<OnboardingStep> m_shown;
    QPointer<QAbstractAnimation> m_transition;
    QLabel* m_error;
    QPushButton* m_skip;
    QPushButton* m_back;
    QPushButton* m_continue;
    bool m_complete = false;
};
