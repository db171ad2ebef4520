// GNOME Shell 45 and later: the ES module entry point around the same
// bridge.js (see ../README.md for how the 45+ folder is put together). Not
// installed for GNOME 43/44, which load ../window-bridge@quillfen.org/.

import Clutter from 'gi://Clutter';
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import Meta from 'gi://Meta';
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';

import {WindowBridge} from './bridge.js';

export default class WindowBridgeExtension extends Extension {
    enable() {
        this._bridge = new WindowBridge({Clutter, Gio, GLib, Meta}, global, this.dir);
        this._bridge.enable();
    }

    disable() {
        this._bridge.disable();
        this._bridge = null;
    }
}
