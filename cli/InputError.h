#pragma once

#include <QString>
#include <stdexcept>

// A fault of the input that makes the whole run unusable (a bad command line, project or
// table): the renderer reports it and writes nothing. The message is UTF-8.
class InputError : public std::runtime_error {
 public:
  explicit InputError(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString Message() const { return QString::fromUtf8(what()); }
};
