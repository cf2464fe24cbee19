#pragma once

#include <string>

// What the entry list needs of the list view that shows its entry lines. The view is
// virtual: it keeps only the number of rows and asks for each row's columns when it paints
// (answered by FillListItem). The Qt side implements this over a QTableView.
class IListView {
 public:
  virtual ~IListView() = default;

  virtual void ClearColumns() = 0;
  virtual void AddColumn(const std::string& caption, int width) = 0;  // caption in CP932
  // Read-only, whole-row selection, selection shown without focus, virtual rows, report
  // style with headers that are not buttons, double-buffered painting.
  virtual void SetReportOptions() = 0;

  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;
  virtual int ItemCount() const = 0;
  virtual void SetItemCount(int count) = 0;
  virtual void Invalidate() = 0;

  virtual int TopIndex() const = 0;         // first visible row, -1 when there is none
  virtual int SelectedIndex() const = 0;    // -1 when no row is selected
  virtual int VisibleRowCount() const = 0;  // rows fully visible
  // Selects the row, makes it the current one and scrolls it into view.
  virtual void SelectAndFocus(int index) = 0;
};
