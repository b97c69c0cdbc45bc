#pragma once
// The lobby panel's own control: a browser pane that shows its address and opens it
// with the desktop's opener on a click.

#include <functional>
#include <string>

#include "client/app/BrowserOpen.h"
#include "platform/sys/Shell.h"
#include "platform/ui/Forms.h"

// A pane that shows a web address and opens it in the browser on a click.
class TWebPane : public TCustomControl {
public:
    explicit TWebPane(TComponent* owner);
    // Remembers the address and shows it.
    void Navigate(const std::string& url);
    const std::string& LocationURL() const { return url_; }
    // How an address is opened; the desktop's opener by default (tests replace it).
    std::function<TShellResult(const std::string&)> Opener = [](const std::string& url) {
        return OpenInBrowser(url);
    };
    // The result of the last open, for whoever wants to know.
    TShellResult LastOpen;

protected:
    void Paint() override;
    void Click() override;

private:
    std::string url_;
};
