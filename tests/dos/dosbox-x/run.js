// Runs one DOS scenario in DOSBox-X, headless, from the emulators package:
//   node run.js DRIVE CONF SECONDS STEPS
// DRIVE's files go onto the emulator's own disk, which the [autoexec] of
// CONF mounts as C: ("mount c ."); when the [autoexec] has printed its last
// line the disk comes back into DRIVE, files changed, made and removed. The
// exit status is 0 then, 2 when SECONDS pass first or the [autoexec] ends
// with steps still to take, 1 on a fault.
// STEPS holds one step a line, taken in order while the scenario runs:
//   after FILE [SIZE]   until FILE (DOS path under C:\) is there and its size
//                       holds over two looks, or is SIZE
//   after-change FILE   until FILE's bytes differ from what they were at the start
//   after-mode text|graphics   until the screen is 720x400 text or 640x480 graphics
//   keys TEXT           types TEXT: a key each character; ^b Ctrl-Break, ^c Ctrl-C,
//                       ^r Enter, ^e Escape, ^s a blank, ^^ a caret
"use strict";
const fs = require("fs");
const path = require("path");

require("emulators");
const emulators = global.emulators;
emulators.pathPrefix = path.join(path.dirname(require.resolve("emulators")), "/");

// The last line the [autoexec] prints, appended here.
const endMarker = "orvik-autoexec-end";
// Files of the run itself, kept off the emulator's disk.
const ownFiles = new Set(["dosbox.conf", "dosbox.log", "steps.txt"]);

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function filesOnHost(root, relative = "", files = [], folders = []) {
  for (const entry of fs.readdirSync(path.join(root, relative), { withFileTypes: true })) {
    const name = relative ? relative + "/" + entry.name : entry.name;
    if (!relative && ownFiles.has(entry.name)) continue;
    if (entry.isDirectory()) {
      folders.push(name);
      filesOnHost(root, name, files, folders);
    } else {
      files.push(name);
    }
  }
  return { files, folders };
}

// Key codes of the emulator's keyboard.
const keyCode = { ctrl: 341, shift: 340, pause: 284, enter: 257, escape: 256, space: 32 };
const shifted = { "!": "1", "@": "2", "#": "3", "$": "4", "%": "5", "^": "6", "&": "7", "*": "8", "(": "9",
  ")": "0", _: "-", "+": "=", ":": ";", '"': "'", "<": ",", ">": ".", "?": "/", "|": "\\" };
const plain = { "-": 45, "=": 61, ";": 59, "'": 39, ",": 44, ".": 46, "/": 47, "\\": 92, "[": 91, "]": 93, "`": 96 };

// The chords of TEXT, each a list of key codes pressed together.
function chords(text) {
  const result = [];
  for (let i = 0; i < text.length; ++i) {
    let c = text[i];
    if (c === "^") {
      const named = { b: [keyCode.ctrl, keyCode.pause], c: [keyCode.ctrl, 67], r: [keyCode.enter],
        e: [keyCode.escape], s: [keyCode.space] }[text[++i]];
      if (named) { result.push(named); continue; }
      if (text[i] !== "^") throw new Error("unknown ^ key in " + text);
    }
    let shift = false;
    if (c in shifted) { shift = true; c = shifted[c]; }
    else if (c >= "A" && c <= "Z") shift = true;
    let code;
    if (/[a-zA-Z]/.test(c)) code = c.toUpperCase().charCodeAt(0);
    else if (/[0-9]/.test(c)) code = c.charCodeAt(0);
    else if (c === " ") code = keyCode.space;
    else if (c in plain) code = plain[c];
    else throw new Error("no key for " + JSON.stringify(c));
    result.push(shift ? [keyCode.shift, code] : [code]);
  }
  return result;
}

// A PC's keyboard routine empties its buffer at a Ctrl-Break, as DOSBox-X's
// does: keys typed before one must have been read by then, or they are gone
// (a loaded machine runs the emulated one slower than the clock on the wall).
const settleBeforeBreak = 400;

async function type(ci, text) {
  for (const chord of chords(text)) {
    if (chord.includes(keyCode.pause)) await sleep(settleBeforeBreak);
    for (const code of chord) ci.sendKeyEvent(code, true);
    await sleep(40);
    for (const code of [...chord].reverse()) ci.sendKeyEvent(code, false);
    await sleep(40);
  }
}

function dosPath(file) { return file.replace(/\\/g, "/").replace(/^[cC]:\/?/, ""); }

async function readOrNull(ci, file) {
  try { return Buffer.from(await ci.fsReadFile(file)); } catch (e) { return null; }
}

// The files and folders on the emulator's disk, with their sizes.
async function tree(ci) {
  const files = new Map(), folders = [];
  const walk = (node, prefix) => {
    for (const child of node.nodes || []) {
      const name = prefix ? prefix + "/" + child.name : child.name;
      if (!prefix && child.name === ".jsdos") continue;
      if (child.nodes === null) files.set(name, child.size);
      else { folders.push(name); walk(child, name); }
    }
  };
  walk(await ci.fsTree(), "");
  return { files, folders };
}

// The [autoexec] has printed its last line.
let autoexecEnded = false;

async function until(condition, step) {
  while (!(await condition())) {
    if (autoexecEnded && step) throw new Error("the [autoexec] ended before this step was done: " + step);
    await sleep(50);
  }
}

async function runSteps(ci, steps, state, started) {
  for (const step of steps) {
    const space = step.indexOf(" ");
    const verb = space < 0 ? step : step.slice(0, space), argument = space < 0 ? "" : step.slice(space + 1);
    if (verb === "keys") {
      await type(ci, argument);
    } else if (verb === "after") {
      const [file, wanted] = argument.split(" ");
      let last = -1;
      await until(async () => {
        const size = (await tree(ci)).files.get(dosPath(file));
        const held = size !== undefined && (wanted === undefined ? size === last : size === Number(wanted));
        last = size === undefined ? -1 : size;
        return held;
      }, step);
    } else if (verb === "after-change") {
      const before = started.get(dosPath(argument));
      await until(async () => {
        const now = await readOrNull(ci, dosPath(argument));
        return now !== null && (before === undefined || !now.equals(before));
      }, step);
    } else if (verb === "after-mode") {
      const [width, height] = argument === "graphics" ? [640, 480] : [720, 400];
      await until(async () => ci.width() === width && ci.height() === height, step);
    } else {
      throw new Error("unknown step " + step);
    }
    console.log("step done: " + step + " at " + (Date.now() - state.startedAt) + " ms, screen " + ci.width() + "x" + ci.height());
  }
}

// The emulator's disk into the host folder.
async function copyBack(ci, root) {
  const { files, folders } = await tree(ci);
  const host = filesOnHost(root);
  for (const folder of folders) fs.mkdirSync(path.join(root, folder), { recursive: true });
  for (const file of files.keys()) {
    const bytes = await readOrNull(ci, file);
    const target = path.join(root, file);
    if (bytes !== null && !(fs.existsSync(target) && fs.readFileSync(target).equals(bytes)))
      fs.writeFileSync(target, bytes);
  }
  for (const file of host.files) if (!files.has(file)) fs.rmSync(path.join(root, file), { force: true });
  for (const folder of host.folders.reverse())
    if (!folders.includes(folder)) fs.rmSync(path.join(root, folder), { recursive: true, force: true });
}

async function main() {
  const [root, confPath, seconds, stepsPath] = process.argv.slice(2);
  const conf = fs.readFileSync(confPath, "utf8").replace(/\s*$/, "\n") + "echo " + endMarker + "\n";
  const steps = stepsPath ? fs.readFileSync(stepsPath, "utf8").split("\n").filter((line) => line.trim()) : [];
  const { files } = filesOnHost(root);
  const started = new Map(files.map((file) => [file, fs.readFileSync(path.join(root, file))]));
  const init = [{ dosboxConf: conf, jsdosConf: { version: emulators.version } }];
  for (const [file, contents] of started) init.push({ path: file, contents: new Uint8Array(contents) });
  const state = { startedAt: Date.now() };
  const ci = await emulators.dosboxXNode(init);
  ci.events().onStdout((text) => {
    if (text.includes(endMarker)) autoexecEnded = true;
    else process.stdout.write(text.replace(/\x1b\[[0-9;]*m/g, ""));
  });
  ci.events().onMessage((kind, ...args) => console.log("[" + kind + "] " + args.join(" ")));
  const deadline = sleep(Number(seconds) * 1000).then(() => "timeout");
  const ended = (async () => {
    await runSteps(ci, steps, state, started);
    await until(async () => autoexecEnded);
    return "ended";
  })();
  const outcome = await Promise.race([ended, deadline]).catch((error) => {
    console.log(error.message);
    return "cut";
  });
  console.log("the [autoexec] " + { ended: "ended", cut: "ended early", timeout: "did not end" }[outcome] + " after " +
              (Date.now() - state.startedAt) + " ms");
  await copyBack(ci, root);
  await ci.exit();
  process.exit(outcome === "ended" ? 0 : 2);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
