/*
 * Hooks Qt's message handler to tally one category's warnings, passing every message on to the
 * handler it replaced.
 */
#pragma once

#include <QtGlobal>

// Counts the warnings of the thumbnail logger while it lives.
class ThumbnailWarnings {
public:
    ThumbnailWarnings() { s_count = 0; s_previous = qInstallMessageHandler(&ThumbnailWarnings::handle); }
    ~ThumbnailWarnings() { qInstallMessageHandler(s_previous); }
    int count() const { return s_count; }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (type == QtWarningMsg && qstrcmp(context.category, "rollkeep-ui.ThumbnailImage") == 0)
            ++s_count;
        s_previous(type, context, message);
    }
    static inline int s_count = 0;
    // Static because Qt takes a plain function pointer; with two instances alive, handle would
    // become its own s_previous and recurse endlessly.
    static inline QtMessageHandler s_previous = nullptr;
};
