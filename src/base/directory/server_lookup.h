// Finding the server a window row stands for, and reading server ids.
#pragma once

#include <QStringView>

#include <optional>

namespace qor {

class TServerList;
class TServerItem;
class TuCollectionItem;

// The server `item` stands for when it is one of the model's servers now; none otherwise (a
// group row, or a row or entry left from a list the model no longer holds). The pointer is only
// compared, never followed, until it is found in the list.
TServerItem* liveServer(const TServerList& servers, const TuCollectionItem* item);

// A server id read as a decimal integer (surrounding blanks allowed); none when it is not one.
std::optional<qint32> decimalServerId(QStringView id);

} // namespace qor
