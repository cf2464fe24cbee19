#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <functional>

#include "entries/EntryLine.h"
#include "entries/ListView.h"
#include "support/LightStrings.h"

// The rows of the entry list view. Like a virtual list view it stores only the number of rows
// and the columns; every cell is asked for when the view paints it, and answered by filling
// the row's item (FillListItem over the entry lines, or a handler the window supplies).
class EntryTableModel : public QAbstractTableModel {
 public:
  // Fills item.Caption and item.SubItems for item.Index. May throw; the cell then stays empty.
  using FillItem = std::function<void(ListItem& item)>;

  explicit EntryTableModel(QObject* parent = nullptr);

  // Rows answered by FillListItem over these lines (not owned; null: no text).
  void SetLines(const LightStrings* lines);
  // Rows answered by the handler instead of the lines.
  void SetFillItem(FillItem fill);

  void ClearColumns();
  void AddColumn(const QString& caption);
  // Grows or shrinks at the end, so the rows that stay keep their selection.
  void SetRowCount(int count);
  // Every visible cell is asked for again.
  void InvalidateAll();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  // Column 0 is the caption, column c the sub-item c - 1; an absent one is empty.
  QString CellText(int row, int column) const;

  const LightStrings* lines_ = nullptr;
  FillItem fill_;
  QStringList captions_;
  int rows_ = 0;
};

// The entry list view over a QTableView (not owned) and its own table model.
class EntryTableView : public IListView {
 public:
  explicit EntryTableView(QTableView* view);
  ~EntryTableView() override;
  EntryTableView(const EntryTableView&) = delete;
  EntryTableView& operator=(const EntryTableView&) = delete;

  EntryTableModel* Model() const { return model_.data(); }
  QTableView* View() const { return view_.data(); }

  void ClearColumns() override;
  void AddColumn(const std::string& caption, int width) override;
  void SetReportOptions() override;

  void BeginUpdate() override;
  void EndUpdate() override;
  int ItemCount() const override;
  void SetItemCount(int count) override;
  void Invalidate() override;

  int TopIndex() const override;
  int SelectedIndex() const override;
  int VisibleRowCount() const override;
  void SelectAndFocus(int index) override;

 private:
  QPointer<QTableView> view_;
  QPointer<EntryTableModel> model_;  // a child of the view
  int updateDepth_ = 0;
  bool updatesWereEnabled_ = true;
};
