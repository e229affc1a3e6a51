// The npm package's module: the engine's interface, without the page's own
// use of the dialog's form.
export {
  convert, convertAll, convertMany, difference, readAs, scan, stardatePrecision, ownZone, tzVersion, leapSecondsVersion,
  zoneNames, canonicalZone,
} from "./engine.js";
