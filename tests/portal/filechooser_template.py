'''A fake desktop portal with a FileChooser for tests, as a python3-dbusmock template:
/usr/bin/python3 -m dbusmock --template filechooser_template.py -p '{"calls": FILE, ...}'.

Parameters: "version" (the FileChooser's version, 3 by default), "calls" (a file that gets one JSON
line per OpenFile or SaveFile call, with its method, parent, title and options, and one
{"method": "Close", "path": ...} line per closed request), "answers" (a list of answers, taken in
order, one per call; once they run out, "otherwise" answers, by default ["hold"]). An answer is ["ok", [uri...]],
["cancel"], ["other"] (response 2), ["nouris"] (success without uris) or ["hold"] (no response
until the request is closed). With "own_paths" true the requests get paths of the fake's own
choosing, as older portals do, and answer half a second after the call. The control interface org.zelm.FakePortal queues more answers with
Queue(s kind, as uris).'''

import json

import dbus
import dbus.service
from dbusmock import mockobject
from gi.repository import GLib

BUS_NAME = 'org.freedesktop.portal.Desktop'
MAIN_OBJ = '/org/freedesktop/portal/desktop'
MAIN_IFACE = 'org.freedesktop.portal.FileChooser'
SYSTEM_BUS = False
REQUEST_IFACE = 'org.freedesktop.portal.Request'
CONTROL_IFACE = 'org.zelm.FakePortal'


def plain(value):
    '''The JSON form of a D-Bus value: byte arrays as text (their NUL kept), the rest as it is.'''
    if isinstance(value, dbus.Array) and value.signature == 'y':
        return bytes(int(b) for b in value).decode('utf-8', 'surrogateescape')
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, (dbus.Array, dbus.Struct, list, tuple)):
        return [plain(v) for v in value]
    if isinstance(value, dbus.Dictionary):
        return {str(k): plain(v) for k, v in value.items()}
    if isinstance(value, (dbus.String, dbus.ObjectPath)):
        return str(value)
    if isinstance(value, (dbus.UInt32, dbus.Int32, dbus.Byte)):
        return int(value)
    return value


def record(mock, line):
    if mock.calls_file:
        with open(mock.calls_file, 'a', encoding='utf-8') as f:
            f.write(json.dumps(line, sort_keys=True, ensure_ascii=False) + '\n')


def load(mock, parameters):
    mock.calls_file = parameters.get('calls', '')
    mock.answers = [list(a) for a in parameters.get('answers', [])]
    mock.otherwise = list(parameters.get('otherwise', ['hold']))
    mock.own_paths = bool(parameters.get('own_paths', False))
    mock.requests = 0
    mock.AddProperty(MAIN_IFACE, 'version', dbus.UInt32(int(parameters.get('version', 3))))


def respond(request, answer):
    kind = answer[0]
    if kind == 'ok':
        results = {'uris': dbus.Array([str(u) for u in answer[1]], signature='s')}
        request.EmitSignal(REQUEST_IFACE, 'Response', 'ua{sv}', [dbus.UInt32(0), results])
    elif kind == 'nouris':
        request.EmitSignal(REQUEST_IFACE, 'Response', 'ua{sv}', [dbus.UInt32(0), dbus.Dictionary({}, signature='sv')])
    elif kind in ('cancel', 'other'):
        code = 1 if kind == 'cancel' else 2
        request.EmitSignal(REQUEST_IFACE, 'Response', 'ua{sv}', [dbus.UInt32(code), dbus.Dictionary({}, signature='sv')])
    return False


def start_request(mock, method, sender, parent, title, options):
    record(mock, {'method': method, 'parent': str(parent), 'title': str(title), 'options': plain(options)})
    token = str(options.get('handle_token', 'untokened'))
    path = '/org/freedesktop/portal/desktop/request/%s/%s' % (str(sender).lstrip(':').replace('.', '_'), token)
    mock.requests += 1
    if mock.own_paths:
        path = '/org/freedesktop/portal/desktop/request/fake/r%d' % mock.requests

    def close(request):
        record(mock, {'method': 'Close', 'path': path})
        mock.RemoveObject(path)

    mock.AddObject(path, REQUEST_IFACE, {}, [('Close', '', '', close)])
    answer = mock.answers.pop(0) if mock.answers else mock.otherwise
    if answer[0] != 'hold':
        # After the call's reply has gone out, as a real portal answers; a caller that must first
        # subscribe to a path it did not expect gets time for that.
        if mock.own_paths:
            GLib.timeout_add(500, respond, mockobject.objects[path], answer)
        else:
            GLib.idle_add(respond, mockobject.objects[path], answer)
    return dbus.ObjectPath(path)


@dbus.service.method(MAIN_IFACE, in_signature='ssa{sv}', out_signature='o', sender_keyword='sender')
def OpenFile(self, parent, title, options, sender=None):
    return start_request(self, 'OpenFile', sender, parent, title, options)


@dbus.service.method(MAIN_IFACE, in_signature='ssa{sv}', out_signature='o', sender_keyword='sender')
def SaveFile(self, parent, title, options, sender=None):
    return start_request(self, 'SaveFile', sender, parent, title, options)


@dbus.service.method(CONTROL_IFACE, in_signature='sas', out_signature='')
def Queue(self, kind, uris):
    self.answers.append([str(kind), [str(u) for u in uris]])
