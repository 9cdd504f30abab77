// Puts a table the benchmark printed into the page of the docs it belongs
// to, between the lines "<!-- benchmark:NAME -->" and "<!-- /benchmark:NAME -->",
// so that the page never shows figures older than the last run that wrote it.
//
//   node benchmarks/docs_block.mjs PAGE NAME COMMAND < TABLE
//
// COMMAND is the benchmark's command line, written above the table with the
// day it ran. Exits 1 when the page has no such block.
import {readFileSync, renameSync, writeFileSync} from "node:fs";

const [page, name, command] = process.argv.slice(2);
if (!page || !name || !command) {
    console.error("usage: node benchmarks/docs_block.mjs PAGE NAME COMMAND < TABLE");
    process.exit(2);
}
const table = readFileSync(0, "utf8").trimEnd();
const text = readFileSync(page, "utf8");
const begin = `<!-- benchmark:${name} -->`;
const end = `<!-- /benchmark:${name} -->`;
const from = text.indexOf(begin);
const to = text.indexOf(end);
if (from < 0 || to < from) {
    console.error(`docs_block: ${page} has no block ${begin} ... ${end}`);
    process.exit(1);
}
const day = new Date().toISOString().slice(0, 10);
const block = `${begin}\n\`${command}\` on ${day}:\n\n\`\`\`\n${table}\n\`\`\`\n`;
// Written whole, then renamed over the page: an interrupted run leaves the
// page as it was.
writeFileSync(`${page}.part`, text.slice(0, from) + block + text.slice(to));
renameSync(`${page}.part`, page);
