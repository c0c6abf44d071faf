#pragma once

#include <QMainWindow>

class ContentView;
struct AppContext;

// The one main window, "Rollkeep": the library browser. Closing it only
// hides it; what it shows lives in the shared activity state, so bringing
// it back (Ctrl+0) finds the same roll and selection. Its place, size and
// splitter sizes are kept in the settings when it closes and when the
// application quits, and the next start opens it as it was left.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(AppContext& context, QWidget* parent = nullptr);

    ContentView* contentView() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void saveLayout();

    AppContext& m_context;
    ContentView* m_contentView;
};
