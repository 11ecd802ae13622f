#pragma once
// Fits the rows of a page control's pages into the room its tab row leaves them. The rows come
// from tables drawn for one font, and a tab row is as tall as its font's line: under a font with a
// taller line the pages are shorter than the tables assume. The rows then move up and shorten,
// the spans of panels and group boxes holding controls of their own keeping their length, so that
// the lowest control ends on its page; a control of fixed height keeps it. Fitting again starts
// from the places the rows were given, unless someone placed a control anew since.
class QTabWidget;

namespace qv32::platform {

// Every page of `pages` without a layout, when the tabs lie above or below the pages; `pages` has
// its size. A page control never shown has not laid out its pages yet: their room is found as it
// will lay them out.
void fitPageRows(QTabWidget& pages);

}  // namespace qv32::platform
