// Snapping while dragging: the dragged entry's edges and centre to the picture's and the other
// entries', with guides.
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
#include "entries/EntryLine.h"
#include "entries/EntryList.h"
#include "platform/Cp932.h"
#include "settings/SettingsFile.h"

namespace {

// Snapping holds within this many pixels of the screen, whatever the zoom.
constexpr double kSnapScreenPixels = 6;

}  // namespace

// --- Snapping ---

double CompositionTools::PicturePixels(double screenPixels) const {
  // A screen pixel is 1 / zoom picture pixels.
  const double zoom = frame_.zoom();
  return zoom > 0 ? screenPixels / zoom : screenPixels;
}

void CompositionTools::SnapDrag(TextLayer& dragged) {
  guides_.clear();
  if (!Snapping->isChecked() || freeDrag_) return;
  std::vector<PixelBox> others;
  for (int i = 0; i < entries_.Count(); ++i) {
    TextLayer& layer = entries_.GetLayer(i);
    if (&layer != &dragged) others.push_back(InkBox(layer));
  }
  const PixelBox box = InkBox(dragged);
  const SnapResult snapped = SnapBox(box, entries_.Base().Width(), entries_.Base().Height(), others,
                                     PicturePixels(kSnapScreenPixels));
  dragged.PosX += snapped.Left - box.Left;
  dragged.PosY += snapped.Top - box.Top;
  guides_ = snapped.Guides;
}
