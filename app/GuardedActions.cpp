#include "app/GuardedActions.h"

#include "app/dialogs/Dialogs.h"
#include "platform/Cp932.h"
#include "platform/PictureFiles.h"
#include "support/AppError.h"

QString ExceptionMessage(const std::exception& error) {
  if (dynamic_cast<const EAppError*>(&error) != nullptr) return FromCp932(error.what());
  return QString::fromUtf8(error.what());
}

void ShowExceptionBox(const std::exception& error) {
  UserDialogs().ErrorBox(ExceptionMessage(error));
}

void RunGuarded(const std::function<void()>& action) {
  try {
    action();
  } catch (const EPictureOpenStopped&) {
    // The user cancelled opening a picture: the action ends with nothing to tell.
  } catch (const std::exception& error) {
    ShowExceptionBox(error);
  }
}
