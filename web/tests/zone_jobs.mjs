// Conversions by the module for a test in another language: reads a JSON
// list of jobs { zone, key, inputs } on standard input and writes, for each,
// the list of its results (a text, or the engine's message), as
// tessarin-convert -z ZONE -t KEY writes them line by line.
// Usage: node zone_jobs.mjs MODULE <jobs.json >results.json
import { readFileSync } from "node:fs";
import { pathToFileURL } from "node:url";

const { convert } = await import(pathToFileURL(process.argv[2]).href);
const jobs = JSON.parse(readFileSync(0, "utf8"));
const results = jobs.map(({ zone, key, inputs }) =>
  inputs.map((input) => {
    const result = convert(input, key, zone ? { zone } : {});
    return result.ok ? result.text : result.message;
  }));
process.stdout.write(JSON.stringify(results));
