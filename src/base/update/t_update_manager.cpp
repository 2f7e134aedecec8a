/*
 * Walks the server info's update items in index order. For each enabled item of the requested
 * download type it creates a tool, hands it the paths and forwards the tool's events to the
 * manager's own. Each handled item yields one ItemOutcome with its target, the tool's result and
 * the list's MD5. The tool is destroyed before the next item, so its temporary files go at once
 * when DeleteTempFile is set.
 */
#include "update/t_update_manager.h"

#include "model/t_server_info.h"

#include <QLoggingCategory>

namespace qor {

namespace {
Q_LOGGING_CATEGORY(lcUpdateManager, "qor.update")
} // namespace

QList<ItemOutcome> TUpdateManager::DownloadBy(TutDownType ADownType) {
    QList<ItemOutcome> outcomes;
    TUpdateItems& items = FServerInfo.UpdateItems();
    for (qsizetype i = 0; i < items.Count(); ++i) {
        TUpdateItem& item = *items.GetItem(i);
        if (!item.Enable() || item.DownType() != ADownType)
            continue;
        // OnFileBegin and OnFileEnd fire for every matching item, including one without a tool
        // that yields no outcome.
        if (OnFileBegin)
            OnFileBegin();
        std::unique_ptr<TUpdateTool> tool = TUpdateTool::CreateTool(item);
        if (!tool) {
            qCWarning(lcUpdateManager).noquote()
                << "no tool for" << item.FileName() << "of kind" << int(item.DownKind());
        } else {
            tool->HomePath = HomePath;
            tool->ResourcePath = FServerInfo.FResFolder;
            tool->RARDLLFile = RARDLLFile;
            TUpdateTool& active = *tool;
            // The begin and end events hold the tool by reference to read its Size when they fire;
            // they live only as long as the tool, which is reset before the next item.
            tool->OnBegin = [this, &active](TUpdateItem& it) {
                if (OnBeginUpdateItem)
                    OnBeginUpdateItem(it, active.Size());
            };
            tool->OnEnd = [this, &active](TUpdateItem& it) {
                if (OnEndUpdateItem)
                    OnEndUpdateItem(it, active.Size());
            };
            tool->OnProgress = [this](TUpdateItem& it, qint64 all, qint64 position) {
                if (OnProgress)
                    OnProgress(it, all, position);
            };
            tool->OnPrint = [this](TUpdateItem& it, const QString& text) {
                if (OnPrint)
                    OnPrint(it, text);
            };
            FActiveItem = tool.get();
            const Result<QString> target = tool->FullName();
            outcomes.append(
                {item.FileName(), target.valueOr(QString()), tool->Download(), item.Code()});
            tool.reset();
            FActiveItem = nullptr;
        }
        if (OnFileEnd)
            OnFileEnd();
    }
    return outcomes;
}

} // namespace qor
