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
// An embedded page shown as a link where the build has no web engine.
inline constexpr QStringView kWebPageLink = u"点击在浏览器中打开";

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
inline constexpr QStringView kUpgradeDownloadingFile = u"正在下载 %1 (%2/%3)";
inline constexpr QStringView kUpgradeUnpackingFile = u"正在解压缩 %1 (%2/%3)";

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
