/*
 * Registers a program with the Windows Firewall through its COM objects. An authorized-application
 * object is filled in first. Then the manager's local policy gives the current profile and its
 * list of authorized applications. Each step runs only when the one before it succeeded, so any
 * failure leaves the list untouched.
 */
#include "firewall.h"
#include "win32_com.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <netfw.h>

namespace qor::platform {

void addFirewallException(const std::string& name, const std::string& imageFileName) {
    // COM is set up for the calling thread for the length of the call; every reference and string
    // is declared after it and so is released before it.
    const win32::ComApartment apartment;
    CLSID managerClass{}, applicationClass{};
    win32::ComRef<INetFwMgr> manager;
    win32::ComRef<INetFwAuthorizedApplication> application;
    win32::ComRef<INetFwPolicy> policy;
    win32::ComRef<INetFwProfile> profile;
    win32::ComRef<INetFwAuthorizedApplications> applications;
    const win32::Bstr image(imageFileName), title(name);
    // Every failure is swallowed: without the objects or the rights nothing is registered.
    const bool ok =
        SUCCEEDED(CLSIDFromProgID(L"HNetCfg.FwMgr", &managerClass)) &&
        SUCCEEDED(CLSIDFromProgID(L"HNetCfg.FwAuthorizedApplication", &applicationClass)) &&
        SUCCEEDED(CoCreateInstance(managerClass, nullptr, CLSCTX_INPROC_SERVER, __uuidof(INetFwMgr),
                                   manager.outVoid())) &&
        SUCCEEDED(CoCreateInstance(applicationClass, nullptr, CLSCTX_INPROC_SERVER,
                                   __uuidof(INetFwAuthorizedApplication), application.outVoid())) &&
        SUCCEEDED(application->put_ProcessImageFileName(image.get())) &&
        SUCCEEDED(application->put_Name(title.get())) &&
        SUCCEEDED(application->put_Scope(NET_FW_SCOPE_ALL)) &&
        SUCCEEDED(application->put_IpVersion(NET_FW_IP_VERSION_ANY)) &&
        SUCCEEDED(application->put_Enabled(VARIANT_TRUE)) &&
        SUCCEEDED(manager->get_LocalPolicy(policy.out())) &&
        SUCCEEDED(policy->get_CurrentProfile(profile.out())) &&
        SUCCEEDED(profile->get_AuthorizedApplications(applications.out()));
    if (ok) {
        // Removing by image name first keeps one entry per program; the results of Remove and Add
        // are not checked, so a missing entry does not stop the Add.
        applications->Remove(image.get());
        applications->Add(application.get());
    }
}

} // namespace qor::platform
