#pragma once
// The "..." button that dialogs put beside a path field.

class wxButton;
class wxWindow;

// As narrow as its text allows, and at least 26 pixels wide.
wxButton* newBrowseButton(wxWindow* parent, int id);
