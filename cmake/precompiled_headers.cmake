# Precompiled headers: the Qt and standard headers nearly every unit includes, parsed once per
# target instead of once per unit. Only headers of libraries, never our own (they change).
option(QOR_PCH "Precompile the common Qt and standard headers" ON)

set(qor_pch_core
  <QByteArray> <QDir> <QFile> <QFileInfo> <QJsonArray> <QJsonDocument> <QJsonObject>
  <QJsonValue> <QList> <QLoggingCategory> <QObject> <QString> <QStringList> <QTimer>
  <algorithm> <functional> <memory> <optional> <string> <utility> <vector>)
set(qor_pch_network <QNetworkAccessManager> <QNetworkReply> <QNetworkRequest> <QTcpSocket> <QUrl>)
set(qor_pch_gui <QColor> <QImage> <QPainter> <QWidget> <QMouseEvent> <QPointer> <QLabel>
  <QLineEdit> <QPushButton>)
# Not <QTest>: what it includes depends on the Qt modules a program links.
set(qor_pch_test <gtest/gtest.h> <QProcess> <QTemporaryDir> <QThread>)

# qor_precompile(TARGET [NETWORK] [GUI] [TEST]): the common set plus the named groups.
function(qor_precompile target)
  if(NOT QOR_PCH)
    return()
  endif()
  cmake_parse_arguments(P "NETWORK;GUI;TEST" "" "" ${ARGN})
  set(headers ${qor_pch_core})
  if(P_NETWORK)
    list(APPEND headers ${qor_pch_network})
  endif()
  if(P_GUI)
    list(APPEND headers ${qor_pch_gui})
  endif()
  if(P_TEST)
    list(APPEND headers ${qor_pch_test})
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
