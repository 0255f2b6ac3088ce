// Keeps the widgets library non-empty until the main window arrives.
