#pragma once

// Scripted dialogs for the application's tests: installed for as long as the object lives,
// they answer every message box, colour dialog and file dialog from queues the test fills
// beforehand, and record what they were asked.

#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "app/dialogs/Dialogs.h"

class TestDialogs : public IUserDialogs {
 public:
  TestDialogs() : previous_(InstallUserDialogs(this)) {}
  ~TestDialogs() override { InstallUserDialogs(previous_); }
  TestDialogs(const TestDialogs&) = delete;
  TestDialogs& operator=(const TestDialogs&) = delete;

  // Answers, used front first. An empty queue answers as a user who closes the dialog
  // (Cancel, nothing chosen) and notes the call in Unscripted.
  std::deque<ModalAnswer> YesNoAnswers;
  std::deque<std::optional<ColorValue>> ColorAnswers;
  std::deque<std::optional<QString>> OpenAnswers;
  std::deque<std::optional<SaveChoice>> SaveAnswers;
  std::deque<std::optional<QString>> OpenProjectAnswers;
  std::deque<std::optional<QString>> SaveProjectAnswers;
  // "変更を保存しますか？": unlike the other dialogs, an empty queue answers Discard (and
  // notes nothing), so that tests about other commands go on as before; SaveChangesAsked
  // counts the questions.
  std::deque<SaveChangesAnswer> SaveChangesAnswers;
  int SaveChangesAsked = 0;
  // The changed-on-disk question; an empty queue answers Cancel and notes the call.
  std::deque<ChangedOnDiskAnswer> ChangedOnDiskAnswers;
  QStringList ChangedOnDiskAsked;  // the file each question named

  // What was asked, in order.
  struct Question {
    QString Message;
    bool FocusNo = false;
  };
  struct Info {
    QString Caption;
    QString Message;
  };
  QStringList Errors;
  std::vector<Question> Questions;
  std::vector<Info> Infos;
  std::vector<ColorValue> ColorRequests;  // the colour preselected in each colour dialog
  QStringList OpenRequests;               // the last name each open dialog started at
  int SaveRequests = 0;
  std::vector<SaveRequest> SaveRequestsMade;  // what each save dialog started with
  QStringList OpenProjectRequests;            // the last name each open-project dialog started at
  QStringList SaveProjectRequests;            // the name each save-project dialog started at
  QStringList Unscripted;

  void ErrorBox(const QString& message) override { Errors << message; }

  ModalAnswer YesNoBox(const QString& message, bool focusNo) override {
    Questions.push_back({message, focusNo});
    return Next(YesNoAnswers, ModalAnswer::Cancel, "YesNoBox");
  }

  void InfoBox(const QString& caption, const QString& message) override {
    Infos.push_back({caption, message});
  }

  std::optional<ColorValue> PickColor(ColorValue initial) override {
    ColorRequests.push_back(initial);
    return Next(ColorAnswers, std::optional<ColorValue>(), "PickColor");
  }

  std::optional<QString> OpenPicture(const QString& lastName) override {
    OpenRequests << lastName;
    return Next(OpenAnswers, std::optional<QString>(), "OpenPicture");
  }

  std::optional<SaveChoice> SavePicture(const SaveRequest& request) override {
    ++SaveRequests;
    SaveRequestsMade.push_back(request);
    return Next(SaveAnswers, std::optional<SaveChoice>(), "SavePicture");
  }

  SaveChangesAnswer AskSaveChanges() override {
    ++SaveChangesAsked;
    if (SaveChangesAnswers.empty()) return SaveChangesAnswer::Discard;
    const SaveChangesAnswer answer = SaveChangesAnswers.front();
    SaveChangesAnswers.pop_front();
    return answer;
  }

  ChangedOnDiskAnswer AskChangedOnDisk(const QString& path) override {
    ChangedOnDiskAsked << path;
    return Next(ChangedOnDiskAnswers, ChangedOnDiskAnswer::Cancel, "AskChangedOnDisk");
  }

  std::optional<QString> OpenProject(const QString& lastName) override {
    OpenProjectRequests << lastName;
    return Next(OpenProjectAnswers, std::optional<QString>(), "OpenProject");
  }

  std::optional<QString> SaveProject(const QString& lastName) override {
    SaveProjectRequests << lastName;
    return Next(SaveProjectAnswers, std::optional<QString>(), "SaveProject");
  }

 private:
  template <class T>
  T Next(std::deque<T>& answers, const T& closed, const char* what) {
    if (answers.empty()) {
      Unscripted << QString::fromLatin1(what);
      answers.push_back(closed);
    }
    T answer = std::move(answers.front());
    answers.pop_front();
    return answer;
  }

  IUserDialogs* previous_;
};
