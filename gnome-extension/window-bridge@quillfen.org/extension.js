// GNOME Shell 43 and 44 entry point (legacy imports). The work is done in
// bridge.js, which a GNOME 45+ ES module entry point wraps the same way.

/* exported init */
'use strict';

const {Clutter, Gio, GLib, Meta} = imports.gi;
const ExtensionUtils = imports.misc.extensionUtils;

const Me = ExtensionUtils.getCurrentExtension();
const {WindowBridge} = Me.imports.bridge;

class Extension {
    constructor() {
        this._bridge = null;
    }

    enable() {
        this._bridge = new WindowBridge({Clutter, Gio, GLib, Meta}, global, Me.dir);
        this._bridge.enable();
    }

    disable() {
        this._bridge.disable();
        this._bridge = null;
    }
}

function init() {
    return new Extension();
}
