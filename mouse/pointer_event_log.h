#pragma once

class PointerStageRun;
class XmlObject;

// The reports of a try as the result carries them, so that a host can keep the evidence with
// the figures:
//   <eventLog leftOut="0">
//     <event t="1204" source="Virtual core XTEST pointer" kind="press" button="1"/>
//     <event t="1312" source="..." kind="motion" dx="3" dy="-1" x="512" y="300"/>
//   </eventLog>
// t is in milliseconds from the opening of the window; leftOut counts the reports beyond the
// ones kept.
XmlObject eventLogElement(const PointerStageRun& run);
