// The account web pages behind the register, change-password and recover-password buttons:
// the edition's verifyURL with the record's values appended as they are. Without a verifyURL
// the register button opens the launcher's own phone registration dialog, and the other two
// tell the player that the page is not available.
#pragma once

#include <QString>

#include <functional>

namespace qor {

class ExecutableStructure;
class IAccountDialogs;
class IDialogs;
class IUrlOpener;
class TServerInfo;

// The register page: verifyURL + "?gameid=" + GameId + "&appid=" + appid, "&promote_id=" +
// Promoter when it is above 0, "&sdkappid=" + SdkAppId + "&type=Pc&ID=" + the adapter address
// + "&channel=" + SdkChannel.
QString registerPageUrl(const QString& verifyUrl, const ExecutableStructure& record,
                        const QString& adapterAddress);
// The change-password and recover-password page: verifyURL + "?gameid=" + GameId + "&appid=" +
// appid.
QString accountPageUrl(const QString& verifyUrl, const ExecutableStructure& record);

class AccountPages {
public:
    AccountPages(const ExecutableStructure& record, const TServerInfo& info, IUrlOpener& urls,
                 IDialogs& dialogs);

    void setAccountDialogs(IAccountDialogs* dialogs) { accountDialogs_ = dialogs; }
    // The adapter address for the register page; this PC's unless replaced.
    std::function<QString()> adapterAddress;

    void OpenRegisterPage();
    void OpenChangePasswordPage();
    void OpenGetBackPasswordPage();

private:
    void openOrExplain(QStringView unavailable);

    const ExecutableStructure& record_;
    const TServerInfo& info_;
    IUrlOpener& urls_;
    IDialogs& dialogs_;
    IAccountDialogs* accountDialogs_ = nullptr;
};

} // namespace qor
