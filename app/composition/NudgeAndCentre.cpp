// Moving the target entry: by the arrow keys (nudge) and to the picture's centre.
#include <QAction>
#include <QApplication>
#include <QFont>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QRegion>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <utility>

#include "app/GuardedActions.h"
#include "app/composition/CompositionTools.h"
#include "app/dialogs/Dialogs.h"
#include "app/document/WorkHistory.h"
#include "app/preview/ImageFrame.h"
#include "app/preview/PreviewZoom.h"
#include "app/widgets/EntryTableView.h"
#include "app/widgets/ImageView.h"
#include "composition/Contrast.h"
#include "composition/EntryBoxes.h"
#include "composition/Snapping.h"
#include "entries/EntryLine.h"
#include "entries/EntryList.h"
#include "platform/Cp932.h"
#include "settings/SettingsFile.h"

namespace {

const QString kSelectEntry = QStringLiteral("文字列を選択してください");

}  // namespace

// --- Nudge and centring ---

void CompositionTools::Nudge(int dx, int dy) {
  const int index = TargetEntry();
  if (index < 0) return;
  // The running burst has to end before burstEntry_ takes the new index, so that steps on two
  // entries do not share one burst.
  if (index != burstEntry_) EndNudgeBurst();
  burstEntry_ = index;
  burstTimer_->start();
  RecordEntryChange(
      QStringLiteral("移動"),
      [&] {
        TextLayer& e = entries_.GetLayer(index);
        e.PosX += dx;
        e.PosY += dy;
        // The position is kept twice, as a number in the layer and as text in its record; both are
        // written together or they would disagree.
        e.EntryRec.PosX = std::to_string(e.PosX);
        e.EntryRec.PosY = std::to_string(e.PosY);
      },
      burst_);
}

void CompositionTools::CentreTarget(bool horizontally) {
  const int index = TargetEntry();
  if (index < 0) {
    ShowError(kSelectEntry);
    return;
  }
  // Centring is a change of its own: it closes a running burst first and passes no burst_ when
  // recording.
  EndNudgeBurst();
  RecordEntryChange(horizontally ? CentreHorizontally->text() : CentreVertically->text(), [&] {
    TextLayer& e = entries_.GetLayer(index);
    // The ink box is measured before the position changes, since the new position is worked out
    // from where the box lies now.
    const PixelBox box = InkBox(e);
    if (horizontally) {
      e.PosX = CentredPosition(entries_.Base().Width(), box.Left, box.Width, e.PosX);
    } else {
      e.PosY = CentredPosition(entries_.Base().Height(), box.Top, box.Height, e.PosY);
    }
    e.EntryRec.PosX = std::to_string(e.PosX);
    e.EntryRec.PosY = std::to_string(e.PosY);
  });
}
