#pragma once
// The "Execution Results" page: the run's report as HTML, whose script links open the script at a line.

#include "ide/htmlview.h"

class VqResultsView : public HtmlView {
public:
    explicit VqResultsView(wxWindow* parent);
    ~VqResultsView() override;

    // The page itself and its anchors load; a file: link opens its script through the main frame
    // and never loads; every other URL is refused.
    bool beforeNavigate(const wxString& url) override;
};
