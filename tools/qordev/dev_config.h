// The configuration of qordev: one JSON file, a section per service. Every key is optional.
//
//   {"app_key": "...", "appid": 1001, "game_id": 77,
//    "account": {"scenario": "adult", "scenarios": {"sendsms": "exists"},
//                "uid": "10001", "token": "...", "username": "...",
//                "sub_accounts": [{"small_id": 101, "nickname": "..."}, ...] or null},
//    "ip": {"scenario": "ok", "address": "203.0.113.7", "fail_first": 0}}
#pragma once

#include "common/result.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

namespace qor::dev {

struct AccountConfig {
    QString scenario = QStringLiteral("adult");
    QHash<QString, QString> scenarios; // call name (login, sendsms, ...) -> scenario
    QString uid = QStringLiteral("10001");
    QString token = QStringLiteral("dev-token-10001");
    QString username = QStringLiteral("dev_player");
    // The ext scenario's small_list; undefined: two sub-accounts, null: no small_list.
    QJsonValue subAccounts = QJsonValue::Undefined;

    QString scenarioFor(const QString& call) const { return scenarios.value(call, scenario); }
    static const QStringList& scenarioNames();
};

struct IpConfig {
    QString scenario = QStringLiteral("ok");
    QString address;   // empty: the caller's own address
    int failFirst = 0; // this many first requests fail before the scenario applies

    static const QStringList& scenarioNames();
};

struct DevConfig {
    QString appKey = QStringLiteral("demo-app-key");
    qint32 appid = 1001;
    qint32 gameId = 77;
    AccountConfig account;
    IpConfig ip;
    QJsonObject raw; // the whole file, for services that read sections of their own

    // Fails on a value of the wrong type or an unknown scenario.
    static Result<DevConfig> fromJson(const QJsonObject& object);
    static Result<DevConfig> load(const QString& path);
};

} // namespace qor::dev
