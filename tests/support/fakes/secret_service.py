'''A stand-in for the desktop's Secret Service (org.freedesktop.secrets), for python-dbusmock.

One unlocked collection, the default one. Sessions offer the "plain" algorithm only, as a service
may. With the parameter "fail", every call on items answers an error. Stored (on the mock
interface) gives each item's "key" attribute with its secret, for tests to see what is kept.
'''

import dbus
from dbusmock import MOCK_IFACE, mockobject

BUS_NAME = 'org.freedesktop.secrets'
MAIN_OBJ = '/org/freedesktop/secrets'
MAIN_IFACE = 'org.freedesktop.Secret.Service'
SYSTEM_BUS = False

COLLECTION_IFACE = 'org.freedesktop.Secret.Collection'
ITEM_IFACE = 'org.freedesktop.Secret.Item'
COLLECTION = '/org/freedesktop/secrets/collection/login'
# Clients reach the default collection through its alias path as well.
DEFAULT_ALIAS = '/org/freedesktop/secrets/aliases/default'
NO_PROMPT = dbus.ObjectPath('/')
NOT_SUPPORTED = 'org.freedesktop.DBus.Error.NotSupported'
FAILED = 'org.freedesktop.DBus.Error.Failed'


def service():
    return mockobject.objects[MAIN_OBJ]


def check_working():
    if service().fail:
        raise dbus.exceptions.DBusException('The keyring is broken', name=FAILED)


def matching(attributes):
    return [path for path, item in service().items.items()
            if all(item['attributes'].get(k) == v for k, v in attributes.items())]


def secret_of(path, session):
    item = service().items[path]
    return dbus.Struct((session, dbus.ByteArray(b''), dbus.ByteArray(item['secret']),
                        item['content_type']), signature='oayays')


def publish_items():
    items = dbus.Array([dbus.ObjectPath(p) for p in service().items], signature='o')
    for path in (COLLECTION, DEFAULT_ALIAS):
        mockobject.objects[path].UpdateProperties(COLLECTION_IFACE, {'Items': items})


def delete_item(item):
    check_working()
    path = item.path
    del service().items[path]
    service().RemoveObject(path)
    publish_items()
    return NO_PROMPT


def item_secret(item, session):
    check_working()
    return secret_of(item.path, session)


def create_item(collection, properties, secret, replace):
    check_working()
    attributes = dict(properties.get(ITEM_IFACE + '.Attributes', {}))
    label = str(properties.get(ITEM_IFACE + '.Label', ''))
    value = bytes(secret[2])
    content_type = str(secret[3])
    existing = matching(attributes) if replace else []
    if existing:
        path = existing[0]
    else:
        owner = service()
        owner.item_count += 1
        path = f'{COLLECTION}/{owner.item_count}'
        owner.AddObject(path, ITEM_IFACE, {
            'Locked': False,
            'Label': label,
            'Attributes': dbus.Dictionary(attributes, signature='ss'),
            'Created': dbus.UInt64(0),
            'Modified': dbus.UInt64(0),
        }, [])
        item = mockobject.objects[path]
        item.AddMethod(ITEM_IFACE, 'Delete', '', 'o', delete_item)
        item.AddMethod(ITEM_IFACE, 'GetSecret', 'o', '(oayays)', item_secret)
    service().items[path] = {'attributes': attributes, 'secret': value,
                             'content_type': content_type}
    publish_items()
    return (dbus.ObjectPath(path), NO_PROMPT)


def collection_search(collection, attributes):
    check_working()
    return dbus.Array([dbus.ObjectPath(p) for p in matching(attributes)], signature='o')


def load(mock, parameters):
    mock.fail = parameters.get('fail', False)
    mock.items = {}
    mock.item_count = 0
    mock.session_count = 0
    mock.AddProperties(MAIN_IFACE, {
        'Collections': dbus.Array([dbus.ObjectPath(COLLECTION)], signature='o')})
    for path in (COLLECTION, DEFAULT_ALIAS):
        mock.AddObject(path, COLLECTION_IFACE, {
            'Items': dbus.Array([], signature='o'),
            'Label': 'Login',
            'Locked': False,
            'Created': dbus.UInt64(0),
            'Modified': dbus.UInt64(0),
        }, [])
        collection = mockobject.objects[path]
        collection.AddMethod(COLLECTION_IFACE, 'CreateItem', 'a{sv}(oayays)b', 'oo', create_item)
        collection.AddMethod(COLLECTION_IFACE, 'SearchItems', 'a{ss}', 'ao', collection_search)


@dbus.service.method(MAIN_IFACE, in_signature='sv', out_signature='vo')
def OpenSession(self, algorithm, _input):
    if algorithm != 'plain':
        raise dbus.exceptions.DBusException(f'{algorithm} is not offered', name=NOT_SUPPORTED)
    self.session_count += 1
    path = f'/org/freedesktop/secrets/session/{self.session_count}'
    self.AddObject(path, 'org.freedesktop.Secret.Session', {}, [
        ('Close', '', '', ''),
    ])
    return (dbus.String('', variant_level=1), dbus.ObjectPath(path))


@dbus.service.method(MAIN_IFACE, in_signature='a{ss}', out_signature='aoao')
def SearchItems(self, attributes):
    check_working()
    return (dbus.Array([dbus.ObjectPath(p) for p in matching(attributes)], signature='o'),
            dbus.Array([], signature='o'))


@dbus.service.method(MAIN_IFACE, in_signature='aoo', out_signature='a{o(oayays)}')
def GetSecrets(self, items, session):
    check_working()
    return dbus.Dictionary({dbus.ObjectPath(p): secret_of(str(p), session)
                            for p in items if str(p) in self.items}, signature='o(oayays)')


@dbus.service.method(MAIN_IFACE, in_signature='ao', out_signature='aoo')
def Unlock(self, objects):
    return (dbus.Array(objects, signature='o'), NO_PROMPT)


@dbus.service.method(MAIN_IFACE, in_signature='s', out_signature='o')
def ReadAlias(self, name):
    return dbus.ObjectPath(COLLECTION if name == 'default' else '/')


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='a{ss}')
def Stored(self):
    return dbus.Dictionary({item['attributes'].get('key', ''): item['secret'].decode()
                            for item in self.items.values()}, signature='ss')
