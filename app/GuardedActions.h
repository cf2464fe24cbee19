#pragma once

#include <QString>
#include <exception>
#include <functional>

// The message of an exception as the user reads it: program errors carry code page 932
// text, errors from files and pictures UTF-8.
QString ExceptionMessage(const std::exception& error);

// The application's standard error box for an exception that ends an action.
void ShowExceptionBox(const std::exception& error);

// Runs an action of the user; an exception ends the action and is shown in the standard
// error box, so the program never dies of it.
void RunGuarded(const std::function<void()>& action);
