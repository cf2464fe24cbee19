/*
 * Answers a QTableView's requests for cell text by building the row's item when asked, and drives
 * that view through the IListView calls. The model keeps a row count, the captions and a source of
 * text: a handler, or else the entry lines. The wrapper passes column and count changes to the
 * model, which announces them to Qt, and reads scroll position and selection back from the widget.
 * View and model are held by QPointer, so a destroyed widget reads as null.
 */
#include "app/widgets/EntryTableView.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPalette>
#include <QTableView>
#include <exception>
#include <utility>

#include "platform/Cp932.h"

EntryTableModel::EntryTableModel(QObject* parent) : QAbstractTableModel(parent) {}

// The row count is not taken from the lines; SetRowCount sets it separately. The pointer is kept,
// so the lines must outlive their use here.
void EntryTableModel::SetLines(const LightStrings* lines) {
  beginResetModel();
  lines_ = lines;
  // CellText prefers a handler to the lines, so one set earlier would hide them.
  fill_ = nullptr;
  endResetModel();
}

// lines_ stays set, so an empty handler brings the rows back to the lines.
void EntryTableModel::SetFillItem(FillItem fill) {
  beginResetModel();
  fill_ = std::move(fill);
  endResetModel();
}

void EntryTableModel::ClearColumns() {
  // Without columns the last index would be -1, which is no valid range for beginRemoveColumns.
  if (captions_.isEmpty()) return;
  beginRemoveColumns(QModelIndex(), 0, static_cast<int>(captions_.size()) - 1);
  captions_.clear();
  endRemoveColumns();
}

void EntryTableModel::AddColumn(const QString& caption) {
  const int column = static_cast<int>(captions_.size());
  beginInsertColumns(QModelIndex(), column, column);
  captions_.append(caption);
  endInsertColumns();
}

// Qt's ranges include both ends: going from 3 rows to 5 inserts 3..4, and back from 5 to 3 removes
// 3..4. rows_ must change between the begin and end calls. An equal count signals nothing.
void EntryTableModel::SetRowCount(int count) {
  if (count < 0) count = 0;
  if (count > rows_) {
    beginInsertRows(QModelIndex(), rows_, count - 1);
    rows_ = count;
    endInsertRows();
  } else if (count < rows_) {
    beginRemoveRows(QModelIndex(), count, rows_ - 1);
    rows_ = count;
    endRemoveRows();
  }
}

void EntryTableModel::InvalidateAll() {
  if (rows_ > 0 && !captions_.isEmpty()) {
    emit dataChanged(index(0, 0), index(rows_ - 1, static_cast<int>(captions_.size()) - 1));
  }
}

int EntryTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

int EntryTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(captions_.size());
}

// The whole item is built anew for each cell asked for, so a handler runs once per cell, not once
// per row.
QString EntryTableModel::CellText(int row, int column) const {
  ListItem item;
  item.Index = row;
  // Qt cannot carry an exception through its painting; a row that cannot be read stays blank.
  try {
    if (fill_) {
      fill_(item);
    } else if (lines_ != nullptr) {
      EntryRecord rec;
      FillListItem(rec, *lines_, item);
    } else {
      return {};
    }
  } catch (const std::exception&) {
    return {};
  }
  if (column == 0) return FromCp932(item.Caption);
  const size_t sub = static_cast<size_t>(column - 1);
  return sub < item.SubItems.size() ? FromCp932(item.SubItems[sub]) : QString();
}

QVariant EntryTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rows_ || index.column() < 0 ||
      index.column() >= captions_.size()) {
    return {};
  }
  switch (role) {
    case Qt::DisplayRole: {
      // A row is one line high: a text of several lines shows its lines joined, and the tip
      // shows it as it is.
      QString text = CellText(index.row(), index.column());
      // "a\r\nb" shows as "a b"; a line feed without a carriage return stays in the text.
      text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
      return text;
    }
    case Qt::ToolTipRole: {
      const QString text = CellText(index.row(), index.column());
      return text.contains(QLatin1Char('\n')) ? QVariant(text) : QVariant();
    }
    default:
      return {};
  }
}

QVariant EntryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
      section < captions_.size()) {
    return captions_.at(section);
  }
  return {};
}

Qt::ItemFlags EntryTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

// setModel does not take ownership; the model is deleted as the view's child. The view must not be
// null here.
EntryTableView::EntryTableView(QTableView* view) : view_(view), model_(new EntryTableModel(view)) {
  view->setModel(model_);
}

EntryTableView::~EntryTableView() = default;

void EntryTableView::ClearColumns() {
  if (model_) model_->ClearColumns();
}

void EntryTableView::AddColumn(const std::string& caption, int width) {
  if (!model_ || !view_) return;
  model_->AddColumn(FromCp932(caption));
  // The width can be set only once the model has announced the column, which is then the last one.
  view_->setColumnWidth(model_->columnCount() - 1, width);
}

void EntryTableView::SetReportOptions() {
  if (!view_) return;
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setSelectionMode(QAbstractItemView::SingleSelection);
  view_->setSortingEnabled(false);
  view_->setShowGrid(false);
  view_->setWordWrap(false);
  view_->setTabKeyNavigation(false);
  view_->setTextElideMode(Qt::ElideRight);
  view_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

  // The selection stays as visible when the view loses the focus.
  QPalette palette = view_->palette();
  palette.setColor(QPalette::Inactive, QPalette::Highlight,
                   palette.color(QPalette::Active, QPalette::Highlight));
  palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   palette.color(QPalette::Active, QPalette::HighlightedText));
  view_->setPalette(palette);

  // Report style: column headers that are no buttons, no row headers, one text line per row.
  QHeaderView* header = view_->horizontalHeader();
  header->setVisible(true);
  header->setSectionsClickable(false);
  header->setHighlightSections(false);
  header->setSortIndicatorShown(false);
  // The last column keeps the width given to AddColumn instead of filling the view.
  header->setStretchLastSection(false);
  header->setSectionResizeMode(QHeaderView::Interactive);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

  QHeaderView* rows = view_->verticalHeader();
  rows->setVisible(false);
  // Fixed rows all keep the default height, which VisibleRowCount divides by.
  rows->setSectionResizeMode(QHeaderView::Fixed);
  // The font is measured once, so a later font change does not alter the row height.
  rows->setDefaultSectionSize(view_->fontMetrics().height() + 4);
}

// Painting pauses while the count and the selection change, as a list view's item update does.
void EntryTableView::BeginUpdate() {
  // Calls nest: the outermost one saves the state, and the depth counts even when the view is
  // gone.
  if (updateDepth_++ == 0 && view_) {
    updatesWereEnabled_ = view_->updatesEnabled();
    view_->setUpdatesEnabled(false);
  }
}

// Restores the saved state rather than plain true, so a view paused beforehand stays paused. A
// call without its BeginUpdate is ignored.
void EntryTableView::EndUpdate() {
  if (updateDepth_ == 0) return;
  if (--updateDepth_ == 0 && view_) view_->setUpdatesEnabled(updatesWereEnabled_);
}

int EntryTableView::ItemCount() const { return model_ ? model_->rowCount() : 0; }

void EntryTableView::SetItemCount(int count) {
  if (model_) model_->SetRowCount(count);
}

void EntryTableView::Invalidate() {
  if (model_) model_->InvalidateAll();
  // Also repaints the area outside the cells, and works when the table has no rows.
  if (view_) view_->viewport()->update();
}

int EntryTableView::TopIndex() const {
  if (!view_ || ItemCount() == 0) return -1;
  // The row at the viewport's top edge, even when partly scrolled out.
  return view_->rowAt(0);
}

int EntryTableView::SelectedIndex() const {
  if (!view_ || !view_->selectionModel()) return -1;
  int first = -1;
  // selectedRows promises no order, so the smallest row is picked.
  for (const QModelIndex& index : view_->selectionModel()->selectedRows()) {
    if (first < 0 || index.row() < first) first = index.row();
  }
  return first;
}

int EntryTableView::VisibleRowCount() const {
  if (!view_) return 0;
  const int rowHeight = view_->verticalHeader()->defaultSectionSize();
  if (rowHeight <= 0) return 0;
  // Whole rows only: a height of 100 with rows of 18 gives 5.
  return view_->viewport()->height() / rowHeight;
}

// An index outside the rows leaves the selection as it was, so the count must be set first. The
// row becomes the current one; keyboard focus does not move.
void EntryTableView::SelectAndFocus(int index) {
  if (!view_ || !model_ || !view_->selectionModel()) return;
  if (index < 0 || index >= model_->rowCount()) return;
  const QModelIndex row = model_->index(index, 0);
  // Rows widens the selection from column 0 to the full row; selectedRows in SelectedIndex reports
  // only fully selected rows.
  view_->selectionModel()->setCurrentIndex(
      row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  view_->scrollTo(row);
}
