// Every text the player sees, exactly as the system shows it.
#pragma once

#include <QStringView>

namespace qor::texts {

inline constexpr QStringView kColorDepthFailed =
    u"由于您的显示器颜色位数被非法篡改,且尝试修正失败,"
    u"游戏无法开启\r\n请您手动修改颜色位数为32位真彩色!\r\n错误原因:";
inline constexpr QStringView kHintCaption = u"提示";
// A launcher whose .dat cannot be read; the reason follows.
inline constexpr QStringView kCannotStart = u"无法读取登录器配置文件,登录器无法启动。\r\n原因:";

// The suffix after a server's name, by its state.
inline constexpr QStringView kStateNew = u"-新服";
inline constexpr QStringView kStateSmooth = u"-畅通";
inline constexpr QStringView kStateFull = u"-爆满";
inline constexpr QStringView kStateMaintenance = u"-维护";

// Update list, client version check, required files.
inline constexpr QStringView kUpdateListFailed = u"热更列表访问失败...";
inline constexpr QStringView kClientVersionFailed = u"当前版本存在资源！";
inline constexpr QStringView kClientVersionCaption = u"异常code1";
inline constexpr QStringView kReleasingRequiredFiles = u"开始释放必备文件...";
inline constexpr QStringView kRequiredFilesReleased = u"释放必备文件完成...";

// The main window and its controls.
inline constexpr QStringView kConfirmClose = u"关闭登陆器的同时客户端也将会被关闭，确定关闭吗？";
inline constexpr QStringView kSkinLoadFailed = u"写入皮肤出现异常";
inline constexpr QStringView kAccountHint =
    u" 用户名/邮箱/手机号"; // the leading blank belongs to it
inline constexpr QStringView kPasswordHint = u"请输入密码";
inline constexpr QStringView kServerComboboxHint = u"请点击选择游戏...";
inline constexpr QStringView kWindowModeOff = u"界面化";
inline constexpr QStringView kWindowModeOn = u"窗口化";
inline constexpr QStringView kClientKindOff = u"Pc";
inline constexpr QStringView kClientKindOn = u"CoCosPc";
// Remembered accounts and the settings dialog.
inline constexpr QStringView kDeleteAccountQuestion = u"是否删除当前的账号信息！";
inline constexpr QStringView kDeleteAccountCaption = u"清除提示！";
// A store that cannot be read when an account is deleted.
inline constexpr QStringView kAccountStoreDamaged = u"记住的账号信息已损坏，无法删除。";
inline constexpr QStringView kSettingsCaption = u"游戏设置";
// A screen size in the settings dialog that is no size; the text follows.
inline constexpr QStringView kScreenSizeInvalid = u"无效的分辨率：";
// The settings dialog's download limit: its label, and the choice without a limit.
inline constexpr QStringView kDownloadLimitLabel = u"下载限速:";
inline constexpr QStringView kNoDownloadLimit = u"不限速";
// An embedded page shown as a link where the build has no web engine.
inline constexpr QStringView kWebPageLink = u"点击在浏览器中打开";

// Sign-in, the SMS code and the account pages.
inline constexpr QStringView kAccountEmpty = u"用户名不能为空！";
inline constexpr QStringView kPasswordEmpty = u"密码不能为空！";
inline constexpr QStringView kConnectFailed = u"连接服务器失败.";
// "%1, 原因:%2": what failed, then why.
inline constexpr QStringView kFailedBecause = u"%1, 原因:%2";
inline constexpr QStringView kSignInFailed = u"登陆失败";
inline constexpr QStringView kSignInFailedPrefix = u"登录失败，"; // + the reply's msg
inline constexpr QStringView kSmsRequestFailed = u"登录失败";
inline constexpr QStringView kSmsFailedPrefix = u"获取短信失败，"; // + the reply's msg
inline constexpr QStringView kSmsCaption = u"提示1";
inline constexpr QStringView kTokenMissing = u"获取令牌错误！";
inline constexpr QStringView kRealNameCaption = u"实名认证";
inline constexpr QStringView kRealNameNeeded =
    u"实名认证，您的账号尚未实名认证,请点击确认后,进行实名认证";
inline constexpr QStringView kMinorRefused = u"您的账号为未成年人,不能登陆游戏";
inline constexpr QStringView kCountdownStart = u"60";
inline constexpr QStringView kSecondsLeft = u"秒后"; // after the seconds of the countdown
// Why a request could not be sent: the edition information has not made the account client.
inline constexpr QStringView kAccountServiceMissing = u"尚未连接账号服务";
// A code or number that is no whole number; %1 is the text.
inline constexpr QStringView kNotANumber = u"“%1”不是有效的整数";
// The account pages when the edition names no page address.
inline constexpr QStringView kChangePasswordUnavailable = u"修改密码页面暂未开放，请联系客服。";
inline constexpr QStringView kGetBackPasswordUnavailable = u"找回密码页面暂未开放，请联系客服。";

// The phone registration dialog.
inline constexpr QStringView kPhoneRegCaption = u"手机账号注册";
inline constexpr QStringView kPhoneRegGroup = u"注册账号";
inline constexpr QStringView kPhoneLabel = u"手机号";
inline constexpr QStringView kCodeLabel = u"验证码";
inline constexpr QStringView kSendCode = u"发送";
inline constexpr QStringView kOk = u"确定";
inline constexpr QStringView kCancel = u"取消";
inline constexpr QStringView kInputCaption = u"提示信息";
inline constexpr QStringView kPhoneMissing = u"手机号必须输入！";
inline constexpr QStringView kPhoneTooShort = u"手机号长度必须大于11位！";
inline constexpr QStringView kCodeMissing = u"密码不可为空！";
inline constexpr QStringView kPhoneNotDigits = u"手机号必须是数字.";
inline constexpr QStringView kRegisterFailed = u"注册失败";
inline constexpr QStringView kRegisterFailedPrefix = u"注册失败，"; // + the reply's msg
inline constexpr QStringView kRegistered = u"注册成功。";

// The sub-account picker.
inline constexpr QStringView kSubAccountCaption = u"可用账号选择";
inline constexpr QStringView kSubAccountConfirm = u"确认登录游戏";

// The real-name verification dialog.
inline constexpr QStringView kIdentificationCaption = u"Qor工作室实名认证系统 "; // with the blank
inline constexpr QStringView kIdentificationGroup = u"实名认证";
inline constexpr QStringView kNameLabel = u"姓名";
inline constexpr QStringView kIdCardLabel = u"身份证号码";
inline constexpr QStringView kNameMissing = u"姓名必须输入！";
inline constexpr QStringView kIdCardMissing = u"身份证不可为空！";
inline constexpr QStringView kIdCardLength = u"身份证长度必须为18位！";
inline constexpr QStringView kIdCardLength18 = u"身份证号应为18位！";
inline constexpr QStringView kIdCardDigits = u"身份证号前17位应为数字！";
inline constexpr QStringView kIdCardWrong = u"身份证号码有误！";
inline constexpr QStringView kIdCardException = u"异常:";                    // + the error's text
inline constexpr QStringView kIdentificationFailedPrefix = u"实名认证失败:"; // + the reply's msg
inline constexpr QStringView kVerifiedAdult = u"操作成功,当前实名认证为成年用户";
inline constexpr QStringView kVerifiedMinor = u"操作成功,当前实名认证为未成年用户";

// The server directory: retrieval of the edition information and the server list.
inline constexpr QStringView kMainListFailed = u"获取主服务器列表信息失败,正在尝试获取1号备用列表";
inline constexpr QStringView kBackup1ListFailed =
    u"获取1号备用服务器列表信息失败,正在尝试获取2号备用列表";
inline constexpr QStringView kNoListReached = u"无法获取服务器列表...";
inline constexpr QStringView kLauncherListFailed = u"获取登陆器列表失败...";
inline constexpr QStringView kLauncherListDone = u"更新登陆器列表完成...";
inline constexpr QStringView kListRequestStarted = u"开始请求服务器列表信息";
inline constexpr QStringView kListReceived = u"服务器列表信息获取完毕";
// The local test servers.
inline constexpr QStringView kLocalGroup = u"本地测试";
// The server drop-down's first entry.
inline constexpr QStringView kComboPrompt = u"———————————请下拉选择区服————————————";
// The game-server probe.
inline constexpr QStringView kChooseServer = u"请选择服务器...";
inline constexpr QStringView kServerMaintenance = u"游戏服务器正在维护中...";
inline constexpr QStringView kConnecting = u"正在连接服务器";
inline constexpr QStringView kServerGood = u"服务器状态良好";
inline constexpr QStringView kConnectionDropped = u"服务器连接断开";
inline constexpr QStringView kServerClosed = u"服务器已关闭";
inline constexpr QStringView kCannotConnect = u"无法连接服务器";
inline constexpr QStringView kConnectionFault = u"服务器连接异常";
// The update window: caption, labels, button, and the status texts of its steps (%1 the
// package's file name, %2 and %3 done and total).
inline constexpr QStringView kUpgradeCaption = u"自动更新";
inline constexpr QStringView kUpgradeStateLabel = u"当前状态:";
inline constexpr QStringView kUpgradeCurrentLabel = u"当前进度:";
inline constexpr QStringView kUpgradeAllLabel = u"总体进度:";
inline constexpr QStringView kUpgradeStop = u"停止";
inline constexpr QStringView kUpgradeGettingInfo = u"正在取得更新信息...";
inline constexpr QStringView kUpgradeDownloading = u"正在下载更新软件...";
inline constexpr QStringView kUpgradeFinished = u"更新完成...";
inline constexpr QStringView kUpgradeStopped = u"更新已停止";
inline constexpr QStringView kUpgradeDownloadingFile = u"正在下载 %1 (%2/%3)";
inline constexpr QStringView kUpgradeUnpackingFile = u"正在解压缩 %1 (%2/%3)";
// After kUpgradeDownloadingFile once the rate is known: the rate, then the bytes left when the
// package's length is known, and the time left at that rate.
inline constexpr QStringView kUpgradeDownloadRate = u"  %1";
inline constexpr QStringView kUpgradeBytesLeft = u"，剩余 %1";
inline constexpr QStringView kUpgradeTimeLeft = u"，约 %1";
// Sizes (KB of 1000 bytes, MB of 1,000,000) and rates.
inline constexpr QStringView kSizeKilobytes = u"%1 KB";
inline constexpr QStringView kSizeMegabytes = u"%1 MB";
inline constexpr QStringView kRatePerSecond = u"%1/s";
// The disk of the game directory lacks room for a download: megabytes needed, available.
inline constexpr QStringView kDiskFull = u"磁盘空间不足：需要 %1 MB，可用 %2 MB";
// A repair from the package's directory: files checked of all, then the files it fetches
// with the bytes received of all it fetches.
inline constexpr QStringView kRepairChecking = u"正在校验客户端文件 (%1/%2)";
inline constexpr QStringView kRepairFetching = u"正在修复 %1 个文件 (%2/%3)";

// Update tools (each followed by the file name), the system and background files, self-update.
inline constexpr QStringView kToolChecking = u"正在检查：";
inline constexpr QStringView kToolUpdating = u"正在更新：";
inline constexpr QStringView kToolUpdated = u"更新完成：";
inline constexpr QStringView kToolFailed = u"更新失败：";
inline constexpr QStringView kSysFilesDone = u"关键更新完成,请进入游戏";
inline constexpr QStringView kBgFilesDone = u"所有后台文件更新完成...";
inline constexpr QStringView kUpdateFilesError = u"更新异常...";
inline constexpr QStringView kCheckingLauncher = u"检查登陆器版本...";
inline constexpr QStringView kDownloadingLauncher = u"开始下载登陆器...";
inline constexpr QStringView kLauncherReplaced = u"登陆器更新完成，请重新打开登陆器";
inline constexpr QStringView kLauncherCheckDone = u"登陆器更新完成...";
inline constexpr QStringView kCheckingDat = u"检查Dat文件版本...";
inline constexpr QStringView kDownloadingDat = u"开始下载配置文件...";
inline constexpr QStringView kDatReplaced = u"配置下载完成请登录游戏";
inline constexpr QStringView kDatCheckDone = u"配置下载完成请登录游戏...";

} // namespace qor::texts

namespace qor::texts {

// The start button (%1: the client executable relative to the game directory).
inline constexpr QStringView kChooseServerFirst = u"请先选择游戏区！";
inline constexpr QStringView kClientMissing = u"客户端文件“%1”不存在，无法启动游戏";
inline constexpr QStringView kNoMoreClients = u"不可打开更多的客户端！";
inline constexpr QStringView kClientStartFailed = u"游戏启动失败.Error:";
// A Windows client outside Windows without wine or a runner named by QOR_CLIENT_RUNNER.
inline constexpr QStringView kNoClientRunner =
    u"游戏启动失败:客户端是Windows程序,请安装wine或用QOR_CLIENT_RUNNER指定运行程序";

} // namespace qor::texts
