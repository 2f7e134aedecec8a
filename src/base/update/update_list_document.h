// Reading an update list into the server information: the eleven header values, and the entries
// whose MD5 the seen-MD5 list does not hold yet.
#pragma once

#include <QString>

namespace qor {

class TServerInfo;

// How far a list was read; everything read before the point it stopped at stays.
enum class UpdateListRead {
    Empty,           // nothing to read: nothing changed
    NotAnObject,     // the text is no JSON object: nothing changed
    SeenListUnread,  // DirMd5.txt could not be read: only the first three header values were set
    HeaderOnly,      // the header values were set (a header-only read, or no entries to take)
    WrongShape,      // "UpdateItem" is no array, or an element is no object: entries before stay
    SeenListUnsaved, // the entries were taken but DirMd5.txt could not be written
    Complete,        // the header and the new entries were taken and DirMd5.txt rewritten
};

struct UpdateListOutcome {
    UpdateListRead read = UpdateListRead::Empty;
    QString reason; // why the read stopped early, for the log; empty otherwise
};

// `headerOnly` is the launcher's first read before the update window: the entries are neither
// taken nor recorded, and DirMd5.txt is read but not rewritten. Otherwise every element of
// "UpdateItem" whose "Md5" (compared without regard to case) is not in `dirMd5Path` yet is
// appended to the update items and recorded; the file is rewritten whenever the array has an
// element, even when every element was seen before.
UpdateListOutcome applyUpdateList(TServerInfo& info, const QString& text, bool headerOnly,
                                  const QString& dirMd5Path);

} // namespace qor
