// The window bridge itself, shared by every packaging of the extension. It
// imports nothing: the entry point hands it the GI namespaces, the shell's
// `global` and the extension's folder. So GNOME 43/44 (extension.js, legacy
// imports) and a GNOME 45+ ES module wrap the very same file; see
// ../README.md for the 45+ wrapper.
//
// What it offers is exactly org.quillfen.WindowBridge1.xml: a list of
// windows, change signals, a close request (what the close button does) and
// the pointer position with the window under it. Nothing here moves,
// focuses, raises or reads the contents of a window, and nothing runs code
// that a caller sends.

/* exported WindowBridge */
'use strict';

const BUS_NAME = 'org.quillfen.WindowBridge';
const OBJECT_PATH = '/org/quillfen/WindowBridge';
const INTERFACE_FILE = 'org.quillfen.WindowBridge1.xml';

var WindowBridge = class WindowBridge {
    /**
     * @param {object} gi - GI namespaces: Gio, GLib, Meta, Clutter
     * @param {object} shell - GNOME Shell's `global`
     * @param {object} dir - the extension's folder (a Gio.File)
     */
    constructor(gi, shell, dir) {
        this._gi = gi;
        this._shell = shell;
        this._dir = dir;
        const T = gi.Meta.WindowType;
        this._listedTypes = new Set([
            T.NORMAL, T.DIALOG, T.MODAL_DIALOG, T.UTILITY, T.TOOLBAR,
            T.SPLASHSCREEN, T.MENU,
        ]);
        this._tracked = new Map(); // Meta.Window -> state
        this._byId = new Map(); // id -> Meta.Window
        this._displaySignals = [];
        this._exported = null;
        this._nameId = 0;
    }

    enable() {
        const {Gio} = this._gi;
        const display = this._shell.display;
        for (const window of display.list_all_windows())
            this._track(window, false);
        this._displaySignals = [
            display.connect('window-created', (d, window) => this._track(window, true)),
            display.connect('notify::focus-window', () => this._focusChanged()),
        ];

        const [, bytes] = this._dir.get_child(INTERFACE_FILE).load_contents(null);
        const xml = new TextDecoder().decode(bytes);
        this._exported = Gio.DBusExportedObject.wrapJSObject(xml, {
            ListWindows: () => this._listWindows(),
            CloseWindow: id => this._closeWindow(id),
            GetPointer: () => this._pointer(),
        });
        this._exported.export(Gio.DBus.session, OBJECT_PATH);
        // The name comes last: a client that sees it appear finds the object.
        this._nameId = Gio.bus_own_name_on_connection(Gio.DBus.session, BUS_NAME,
            Gio.BusNameOwnerFlags.NONE, null, null);
    }

    disable() {
        if (this._nameId !== 0)
            this._gi.Gio.bus_unown_name(this._nameId);
        this._nameId = 0;
        if (this._exported !== null)
            this._exported.unexport();
        this._exported = null;
        for (const id of this._displaySignals)
            this._shell.display.disconnect(id);
        this._displaySignals = [];
        for (const [window, state] of this._tracked) {
            for (const id of state.signals)
                window.disconnect(id);
        }
        this._tracked.clear();
        this._byId.clear();
    }

    _isListedKind(window) {
        return !window.is_override_redirect() &&
            this._listedTypes.has(window.get_window_type());
    }

    _x11Window(window) {
        if (window.get_client_type() !== this._gi.Meta.WindowClientType.X11)
            return 0;
        // Mutter describes an X11 window by its X id ("0x1a00004"); no other
        // call hands the id to an extension on GNOME 43.
        const match = /^0x([0-9a-f]+)$/i.exec(window.get_description() || '');
        return match ? parseInt(match[1], 16) : 0;
    }

    _record(window) {
        const pid = window.get_pid();
        return [
            window.get_id(),
            window.get_wm_class() || '',
            window.get_title() || '',
            pid > 0 ? pid : 0,
            this._x11Window(window),
        ];
    }

    _emit(name, signature, values) {
        if (this._exported !== null)
            this._exported.emit_signal(name, new this._gi.GLib.Variant(signature, values));
    }

    _track(window, announce) {
        if (this._tracked.has(window))
            return;
        const state = {signals: [], listed: false, wmClass: '', title: ''};
        state.signals = [
            window.connect('notify::title', () => this._textChanged(window)),
            window.connect('notify::wm-class', () => this._textChanged(window)),
            window.connect('notify::window-type', () => this._kindChanged(window)),
            window.connect('unmanaged', () => this._untrack(window)),
        ];
        this._tracked.set(window, state);
        this._byId.set(window.get_id(), window);
        if (this._isListedKind(window))
            this._list(window, state, announce);
    }

    _list(window, state, announce) {
        const record = this._record(window);
        state.listed = true;
        state.wmClass = record[1];
        state.title = record[2];
        if (announce)
            this._emit('WindowOpened', '(tssuu)', record);
    }

    _unlist(window, state) {
        state.listed = false;
        this._emit('WindowClosed', '(t)', [window.get_id()]);
    }

    _untrack(window) {
        const state = this._tracked.get(window);
        if (state === undefined)
            return;
        for (const id of state.signals)
            window.disconnect(id);
        this._tracked.delete(window);
        this._byId.delete(window.get_id());
        if (state.listed)
            this._unlist(window, state);
    }

    _textChanged(window) {
        const state = this._tracked.get(window);
        if (state === undefined || !state.listed)
            return;
        const wmClass = window.get_wm_class() || '';
        const title = window.get_title() || '';
        // Mutter notifies on every set, changed or not.
        if (wmClass === state.wmClass && title === state.title)
            return;
        state.wmClass = wmClass;
        state.title = title;
        this._emit('WindowChanged', '(tss)', [window.get_id(), wmClass, title]);
    }

    _kindChanged(window) {
        const state = this._tracked.get(window);
        if (state === undefined)
            return;
        const listed = this._isListedKind(window);
        if (listed && !state.listed)
            this._list(window, state, true);
        else if (!listed && state.listed)
            this._unlist(window, state);
    }

    _focusChanged() {
        const window = this._shell.display.focus_window;
        const state = window ? this._tracked.get(window) : undefined;
        if (state !== undefined && state.listed)
            this._emit('WindowFocused', '(t)', [window.get_id()]);
    }

    _listWindows() {
        const listed = [...this._tracked]
            .filter(([, state]) => state.listed)
            .map(([window]) => window);
        return this._shell.display.sort_windows_by_stacking(listed)
            .reverse()
            .map(window => this._record(window));
    }

    _closeWindow(id) {
        const window = this._byId.get(id);
        if (window === undefined || !this._tracked.get(window).listed)
            return false;
        // The close button passes its click's time; an X11 client gets it in
        // WM_DELETE_WINDOW, so a real server time rather than 0.
        window.delete(this._shell.display.get_current_time_roundtrip());
        return true;
    }

    _pointer() {
        const [x, y] = this._shell.get_pointer();
        return [x, y, this._windowAt(x, y)];
    }

    // What the user sees at (x, y): the stage's pick honours the top bar,
    // the overview and windows stacked above others.
    _windowAt(x, y) {
        const {Clutter, Meta} = this._gi;
        let actor = this._shell.stage.get_actor_at_pos(Clutter.PickMode.REACTIVE, x, y);
        while (actor !== null && !(actor instanceof Meta.WindowActor))
            actor = actor.get_parent();
        if (actor === null)
            return 0;
        const window = actor.get_meta_window();
        if (window === null)
            return 0;
        // A popup menu or tooltip stands for the window it belongs to.
        for (const candidate of [window, window.find_root_ancestor()]) {
            const state = this._tracked.get(candidate);
            if (state !== undefined && state.listed)
                return candidate.get_id();
        }
        return 0;
    }
};
