#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class ExiftoolProgress;

// The circular indicator of one progress object (SidebarProgressViewStyle),
// redrawn whenever the object counts.
class SidebarProgressView : public QWidget
{
    Q_OBJECT

public:
    explicit SidebarProgressView(QWidget* parent = nullptr);

    void setProgress(std::shared_ptr<ExiftoolProgress> progress);
    std::optional<double> fractionCompleted() const;

    QSize sizeHint() const override { return {12, 12}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<ExiftoolProgress> m_progress;
    QMetaObject::Connection m_connection;
};
