'''A stand-in for the GeoClue location service, for python-dbusmock.

The manager hands each caller one client. A client starts only with a desktop id set and only
when the agent's answer (the "allowed" parameter) lets it; it then reports the position of the
parameters, and MoveTo (on the mock interface) reports a new one while it is active.
'''

import time

import dbus
from dbusmock import MOCK_IFACE, mockobject

BUS_NAME = 'org.freedesktop.GeoClue2'
MAIN_OBJ = '/org/freedesktop/GeoClue2/Manager'
MAIN_IFACE = 'org.freedesktop.GeoClue2.Manager'
SYSTEM_BUS = True

CLIENT_IFACE = 'org.freedesktop.GeoClue2.Client'
LOCATION_IFACE = 'org.freedesktop.GeoClue2.Location'
CLIENT_PATH = '/org/freedesktop/GeoClue2/Client/1'
ACCESS_DENIED = 'org.freedesktop.DBus.Error.AccessDenied'


def load(mock, parameters):
    mock.allowed = parameters.get('allowed', True)
    mock.fix = (parameters.get('latitude', 51.5), parameters.get('longitude', -0.1),
                parameters.get('accuracy', 25.0))
    mock.location_count = 0
    mock.AddProperties(MAIN_IFACE, {
        'InUse': False,
        'AvailableAccuracyLevel': dbus.UInt32(parameters.get('available', 8)),
    })


def report(manager, client):
    manager.location_count += 1
    path = f'/org/freedesktop/GeoClue2/Location/{manager.location_count}'
    latitude, longitude, accuracy = manager.fix
    now = time.time()
    manager.AddObject(path, LOCATION_IFACE, {
        'Latitude': dbus.Double(latitude),
        'Longitude': dbus.Double(longitude),
        'Accuracy': dbus.Double(accuracy),
        'Timestamp': dbus.Struct((dbus.UInt64(int(now)), dbus.UInt64(0)), signature='tt'),
    }, [])
    old = client.Get(CLIENT_IFACE, 'Location')
    # Set in place: dbusmock cannot announce an object path property's change.
    client.props[CLIENT_IFACE]['Location'] = dbus.ObjectPath(path)
    client.EmitSignal(CLIENT_IFACE, 'LocationUpdated', 'oo', [old, dbus.ObjectPath(path)])


def start(client):
    manager = mockobject.objects[MAIN_OBJ]
    if not client.Get(CLIENT_IFACE, 'DesktopId'):
        raise dbus.exceptions.DBusException("'DesktopId' property must be set", name=ACCESS_DENIED)
    if not manager.allowed:
        raise dbus.exceptions.DBusException('The agent refused', name=ACCESS_DENIED)
    client.UpdateProperties(CLIENT_IFACE, {'Active': dbus.Boolean(True)})
    report(manager, client)


def stop(client):
    client.UpdateProperties(CLIENT_IFACE, {'Active': dbus.Boolean(False)})


@dbus.service.method(MAIN_IFACE, in_signature='', out_signature='o')
def GetClient(self):
    if CLIENT_PATH not in mockobject.objects:
        self.AddObject(CLIENT_PATH, CLIENT_IFACE, {
            'DesktopId': '',
            'RequestedAccuracyLevel': dbus.UInt32(0),
            'DistanceThreshold': dbus.UInt32(0),
            'Active': False,
            'Location': dbus.ObjectPath('/'),
        }, [])
        client = mockobject.objects[CLIENT_PATH]
        client.AddMethod(CLIENT_IFACE, 'Start', '', '', start)
        client.AddMethod(CLIENT_IFACE, 'Stop', '', '', stop)
    return dbus.ObjectPath(CLIENT_PATH)


@dbus.service.method(MOCK_IFACE, in_signature='ddd', out_signature='')
def MoveTo(self, latitude, longitude, accuracy):
    self.fix = (latitude, longitude, accuracy)
    client = mockobject.objects.get(CLIENT_PATH)
    if client and client.Get(CLIENT_IFACE, 'Active'):
        report(self, client)
