// Walks a window's UI Automation tree as a screen reader's client does: CUIAutomation,
// the element of the window's handle, then each element's children in turn. Prints a
// line for each element below the window: ROLE<TAB>NAME<TAB>ITS PARENT'S ROLE, in
// UTF-8, with the roles of accessible_controls.tsv where the control type has one.
//   uia_tree.exe WINDOW_TITLE
// Exit codes: 0 walked, 1 failed (said on standard error), 2 no CUIAutomation class.
#include <windows.h>
// After windows.h, which it needs.
#include <uiautomation.h>
#include <wrl/client.h>

#include <cstdio>
#include <string>

namespace {

using Microsoft::WRL::ComPtr;

std::string role(CONTROLTYPEID type)
{
    switch (type) {
    case UIA_EditControlTypeId:
        return "text";
    case UIA_ListControlTypeId:
        return "list";
    case UIA_ButtonControlTypeId:
        return "button";
    case UIA_GroupControlTypeId:
        return "panel";
    case UIA_RadioButtonControlTypeId:
        return "radio";
    case UIA_CheckBoxControlTypeId:
        return "check";
    case UIA_TextControlTypeId:
        return "label";
    case UIA_WindowControlTypeId:
        return "window";
    default:
        return "type " + std::to_string(type);
    }
}

std::string utf8(BSTR text)
{
    if (!text)
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(size > 0 ? size - 1 : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), size, nullptr, nullptr);
    SysFreeString(text);
    return bytes;
}

bool failed(HRESULT result, const char *what)
{
    if (SUCCEEDED(result))
        return false;
    std::fprintf(stderr, "%s failed: 0x%08lx\n", what, static_cast<unsigned long>(result));
    return true;
}

// The children as FindAll gives them: Wine's client has no tree walker.
bool walk(IUIAutomationElement *element, const std::string &elementRole,
          IUIAutomationCondition *any)
{
    ComPtr<IUIAutomationElementArray> children;
    if (failed(element->FindAll(TreeScope_Children, any, &children), "FindAll"))
        return false;
    int count = 0;
    if (children && failed(children->get_Length(&count), "get_Length"))
        return false;
    for (int i = 0; i < count; ++i) {
        ComPtr<IUIAutomationElement> child;
        CONTROLTYPEID type = 0;
        BSTR name = nullptr;
        if (failed(children->GetElement(i, &child), "GetElement") ||
            failed(child->get_CurrentControlType(&type), "get_CurrentControlType") ||
            failed(child->get_CurrentName(&name), "get_CurrentName"))
            return false;
        const std::string childRole = role(type);
        std::printf("%s\t%s\t%s\n", childRole.c_str(), utf8(name).c_str(), elementRole.c_str());
        if (!walk(child.Get(), childRole, any))
            return false;
    }
    return true;
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: uia_tree.exe WINDOW_TITLE\n");
        return 1;
    }
    // A client apart from the program's threads, as UI Automation asks of one.
    if (failed(CoInitializeEx(nullptr, COINIT_MULTITHREADED), "CoInitializeEx"))
        return 1;
    ComPtr<IUIAutomation> automation;
    const HRESULT created = CoCreateInstance(CLSID_CUIAutomation, nullptr, CLSCTX_INPROC_SERVER,
                                             IID_PPV_ARGS(&automation));
    if (created == REGDB_E_CLASSNOTREG)
        return 2;
    if (failed(created, "CoCreateInstance(CUIAutomation)"))
        return 1;
    const HWND window = FindWindowW(nullptr, argv[1]);
    if (!window) {
        std::fprintf(stderr, "no window has that title\n");
        return 1;
    }
    ComPtr<IUIAutomationElement> top;
    ComPtr<IUIAutomationCondition> any;
    if (failed(automation->ElementFromHandle(window, &top), "ElementFromHandle") ||
        failed(automation->CreateTrueCondition(&any), "CreateTrueCondition"))
        return 1;
    const bool walked = walk(top.Get(), "window", any.Get());
    std::fflush(stdout);
    return walked ? 0 : 1;
}
