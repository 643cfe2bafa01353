'''A stand-in for the user's service manager (systemd --user), for python-dbusmock: it keeps the
transient units it is given, by name, with their properties, until they are stopped. The mock
interface's Units returns them as JSON.'''

import fnmatch
import json

import dbus
from dbusmock import MOCK_IFACE

BUS_NAME = 'org.freedesktop.systemd1'
MAIN_OBJ = '/org/freedesktop/systemd1'
MAIN_IFACE = 'org.freedesktop.systemd1.Manager'
SYSTEM_BUS = False


def load(mock, _parameters):
    mock.units = {}
    mock.jobs = 0


def plain(value):
    '''A D-Bus value as JSON can hold it.'''
    if isinstance(value, (dbus.Array, dbus.Struct, list, tuple)):
        return [plain(each) for each in value]
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, (dbus.Int32, dbus.UInt32, dbus.Int64, dbus.UInt64, int)):
        return int(value)
    return str(value)


def job(mock):
    mock.jobs += 1
    return dbus.ObjectPath(f'/org/freedesktop/systemd1/job/{mock.jobs}')


@dbus.service.method(MAIN_IFACE, in_signature='ssa(sv)a(sa(sv))', out_signature='o')
def StartTransientUnit(self, name, _mode, properties, aux):
    for unit, _ in [(name, None)] + [(each[0], None) for each in aux]:
        if str(unit) in self.units:
            raise dbus.exceptions.DBusException(f'Unit {unit} already exists.',
                                                name='org.freedesktop.systemd1.UnitExists')
    self.units[str(name)] = {str(key): plain(value) for key, value in properties}
    for unit, unit_properties in aux:
        self.units[str(unit)] = {str(key): plain(value) for key, value in unit_properties}
    return job(self)


@dbus.service.method(MAIN_IFACE, in_signature='ss', out_signature='o')
def StopUnit(self, name, _mode):
    if str(name) not in self.units:
        raise dbus.exceptions.DBusException(f'Unit {name} not loaded.',
                                            name='org.freedesktop.systemd1.NoSuchUnit')
    del self.units[str(name)]
    return job(self)


@dbus.service.method(MAIN_IFACE, in_signature='asas', out_signature='a(ssssssouso)')
def ListUnitsByPatterns(self, _states, patterns):
    return [(name, '', 'loaded', 'active', 'waiting', '',
             dbus.ObjectPath('/org/freedesktop/systemd1/unit/' + str(index)), dbus.UInt32(0), '',
             dbus.ObjectPath('/'))
            for index, name in enumerate(sorted(self.units))
            if any(fnmatch.fnmatch(name, str(pattern)) for pattern in patterns)]


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='s')
def Units(self):
    return json.dumps(self.units)
