#include "ModelsBackupTransfer.h"

#include "AppContext.h"
#include "Database.h"
#include "DatabaseQueue.h"
#include "FileUtilities.h"
#include "PlainMessageBox.h"
#include "RollkeepError.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

#include <cstdio>

using namespace Qt::StringLiterals;

ModelsBackupTransfer::ModelsBackupTransfer(AppContext& context, QWidget* window, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_window(window)
{
}

QFileDialog* ModelsBackupTransfer::makePanel(const QString& title)
{
    delete m_panel.data();
    m_panel = new QFileDialog(m_window, title,
                              QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    m_panel->setAttribute(Qt::WA_DeleteOnClose);
    return m_panel;
}

void ModelsBackupTransfer::exportModels()
{
    try {
        m_exportData.emplace(CustomsManager::Box{CustomsManager::read(m_context.database)});
    } catch (const RollkeepError& error) {
        fail(u"The models could not be read."_s, error);
        return;
    }
    QFileDialog* panel = makePanel(u"Export Models"_s);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    QStringList filters;
    for (BackupContentType type : CustomsManager::Box::exportedContentTypes())
        filters.append(BackupContentTypes::nameFilter(type));
    panel->setNameFilters(filters);
    panel->setDefaultSuffix(BackupContentTypes::fileSuffix(BackupContentType::propertyList));
    panel->selectFile(u"Rollkeep Backup"_s);
    connect(panel, &QFileDialog::filterSelected, panel, [panel](const QString& filter) {
        const bool json = filter == BackupContentTypes::nameFilter(BackupContentType::json);
        panel->setDefaultSuffix(BackupContentTypes::fileSuffix(json ? BackupContentType::json
                                                                    : BackupContentType::propertyList));
    });
    connect(panel, &QFileDialog::fileSelected, this, [this, panel](const QString& path) {
        // The name's own extension decides; without one of ours, the filter.
        const QString suffix = QFileInfo(path).suffix().toLower();
        const QString json = BackupContentTypes::fileSuffix(BackupContentType::json);
        const QString plist = BackupContentTypes::fileSuffix(BackupContentType::propertyList);
        const bool jsonFilter = panel->selectedNameFilter() == BackupContentTypes::nameFilter(BackupContentType::json);
        const bool asJson = suffix == json || (suffix != plist && jsonFilter);
        writeBackup(*m_exportData, path, asJson ? BackupContentType::json : BackupContentType::propertyList);
    });
    panel->open();
}

std::optional<QString> ModelsBackupTransfer::writeBackup(const CustomsManager::Box& box, const QString& path,
                                                         BackupContentType type)
{
    try {
        // The old file stays whole until the new one is complete.
        FileUtilities::writeWholeFile(path, box.representation(type));
    } catch (const RollkeepError& error) {
        std::printf("%s\n", qUtf8Printable(error.description()));
        return fail(u"The models could not be exported."_s, error);
    }
    std::printf("%s\n", qUtf8Printable(QFileInfo(path).absoluteFilePath()));
    Q_EMIT exported(path);
    return std::nullopt;
}

void ModelsBackupTransfer::importModels()
{
    QFileDialog* panel = makePanel(u"Import Models"_s);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setNameFilters({u"Models Backup (*.plist *.json)"_s, BackupContentTypes::nameFilter(BackupContentType::propertyList),
                           BackupContentTypes::nameFilter(BackupContentType::json)});
    connect(panel, &QFileDialog::fileSelected, this, [this](const QString& path) { importBackup(path); });
    panel->open();
}

std::optional<QString> ModelsBackupTransfer::importBackup(const QString& path)
{
    try {
        const CustomsManager backup = CustomsManager::fromFile(path, BackupContentTypes::ofFile(path));
        const CustomsManager::ImportList everything;
        m_context.database.write([&](Database& database) { backup.importModels(database, everything); });
    } catch (const RollkeepError& error) {
        return fail(u"The models could not be imported."_s, error);
    }
    Q_EMIT imported(path);
    return std::nullopt;
}

QString ModelsBackupTransfer::fail(const QString& title, const RollkeepError& error)
{
    QString message = error.description();
    if (const std::optional<QString> suggestion = error.recoverySuggestion())
        message += u"\n\n"_s + *suggestion;
    delete m_alert.data();
    m_alert = new QMessageBox(QMessageBox::Warning, title, QString(), QMessageBox::Ok, m_window);
    // The message names the backup file, which is shown as it is.
    setPlainMessage(*m_alert, title, message);
    m_alert->setAttribute(Qt::WA_DeleteOnClose);
    m_alert->open();
    Q_EMIT failed(message);
    return message;
}
