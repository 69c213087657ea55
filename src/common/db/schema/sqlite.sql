-- Palvorin database, SQLite form (the embedded "database file").
-- Timestamps are text 'YYYY-MM-DD HH:MM:SS'; booleans 0/1.
-- Names compare without regard to case (COLLATE NOCASE), passwords exactly.
-- Run by hand with: sqlite3 sql_plv_2009.db < sqlite.sql

CREATE TABLE puestos (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    npuesto SMALLINT,
    ip TEXT,
    passvnc TEXT,
    ip1 INTEGER,
    ip2 INTEGER,
    ip3 INTEGER,
    ip4 INTEGER,
    host TEXT COLLATE NOCASE,
    estado INTEGER,
    sinconex TEXT DEFAULT '0',
    tiempointercambio INTEGER,
    cuenta TEXT,
    pass TEXT,
    cerraraut BOOLEAN DEFAULT 0,
    descuento INTEGER,
    mac TEXT COLLATE NOCASE,
    libre TEXT,
    grupo INTEGER DEFAULT 0,
    volumen INTEGER DEFAULT 0,
    aci BOOLEAN DEFAULT 0,
    CreditoImpresion INTEGER,
    PausarImpresion BOOLEAN DEFAULT 0,
    CreditoTiempo INTEGER,
    NivelSeguridad INTEGER,
    SeguridadUsuario INTEGER
);
CREATE INDEX ix_puestos_host ON puestos (host);
CREATE INDEX ix_puestos_mac ON puestos (mac);
CREATE INDEX ix_puestos_grupo ON puestos (grupo);

CREATE TABLE grupos (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    Nombre TEXT COLLATE NOCASE
);
CREATE INDEX ix_grupos_nombre ON grupos (Nombre);

CREATE TABLE OPERADORES (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    NOMBRE TEXT NOT NULL COLLATE NOCASE UNIQUE,
    PASS TEXT DEFAULT '',
    ACCESOQM BOOLEAN DEFAULT 0,
    ACCESOCONF BOOLEAN DEFAULT 0,
    CONFPUE BOOLEAN DEFAULT 0,
    GRUPOS BOOLEAN DEFAULT 0,
    DETCONT BOOLEAN DEFAULT 0,
    DESADM BOOLEAN DEFAULT 0,
    APAGA1 BOOLEAN DEFAULT 0,
    DESACTIVA BOOLEAN DEFAULT 0,
    APAGATODOS BOOLEAN DEFAULT 0,
    CONFOP BOOLEAN DEFAULT 0,
    ACCESOINF BOOLEAN DEFAULT 0,
    DISINFORMES BOOLEAN DEFAULT 0,
    ACCESOVISOR BOOLEAN DEFAULT 0
);

CREATE TABLE opciones (
    idioma SMALLINT DEFAULT 0,
    ping INTEGER DEFAULT 0,
    activate_filter_http BOOLEAN DEFAULT 0,
    activate_filter_http_users BOOLEAN DEFAULT 0,
    activate_filter_http_equipos BOOLEAN DEFAULT 0,
    type_filter_http SMALLINT DEFAULT 0,
    type_filter_http_users SMALLINT DEFAULT 0,
    type_filter_http_equipos SMALLINT DEFAULT 0,
    activate_filter_apps BOOLEAN DEFAULT 0,
    activate_filter_apps_users BOOLEAN DEFAULT 0,
    activate_filter_apps_equipos BOOLEAN DEFAULT 0,
    type_filter_apps SMALLINT DEFAULT 0,
    type_filter_apps_users SMALLINT DEFAULT 0,
    type_filter_apps_equipos SMALLINT DEFAULT 0,
    activate_filter_windows BOOLEAN DEFAULT 0,
    activate_filter_windows_users BOOLEAN DEFAULT 0,
    activate_filter_windows_equipos BOOLEAN DEFAULT 0,
    type_filter_windows SMALLINT DEFAULT 0,
    type_filter_windows_users SMALLINT DEFAULT 0,
    type_filter_windows_equipos SMALLINT DEFAULT 0,
    activate_filter_printers BOOLEAN DEFAULT 0,
    activate_filter_printers_users BOOLEAN DEFAULT 0,
    activate_filter_printers_equipos BOOLEAN DEFAULT 0,
    type_filter_printers SMALLINT DEFAULT 0,
    type_filter_printers_users SMALLINT DEFAULT 0,
    type_filter_printers_equipos SMALLINT DEFAULT 0
);

CREATE TABLE FILTERS (
    TYPE INTEGER NOT NULL,
    HTTP TEXT,
    USUARIO TEXT,
    EQUIPO TEXT,
    APP TEXT,
    "WINDOW" TEXT,
    PRINTER TEXT
);
CREATE INDEX ix_filters_type ON FILTERS (TYPE);

-- Activity logs, written from outside the programs.
CREATE TABLE LOG_HTTP (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    USUARIO TEXT,
    EQUIPO TEXT,
    DATE TEXT,
    DOMINIO TEXT,
    URL TEXT,
    ESTADO INTEGER DEFAULT 0
);
CREATE INDEX ix_log_http_date ON LOG_HTTP (DATE, DOMINIO);

CREATE TABLE LOG_APPS (
    USUARIO TEXT,
    EQUIPO TEXT,
    PATH TEXT,
    VERSION TEXT,
    TIME_START TEXT,
    TIME_END TEXT,
    ALLOWED INTEGER DEFAULT 1
);
CREATE INDEX ix_log_apps_start ON LOG_APPS (TIME_START);

CREATE TABLE LOG_WINDOWS (
    USUARIO TEXT,
    EQUIPO TEXT,
    PATH TEXT,
    VERSION TEXT,
    TITLE TEXT,
    TIME_START TEXT,
    TIME_END TEXT
);
CREATE INDEX ix_log_windows_start ON LOG_WINDOWS (TIME_START);

CREATE TABLE LOG_PRINTERS (
    USUARIO TEXT,
    EQUIPO TEXT,
    PRINTER TEXT,
    DATE TEXT,
    DOCUMENTO TEXT,
    COPIES INTEGER,
    PAGES INTEGER,
    ALLOWED INTEGER DEFAULT 1
);
CREATE INDEX ix_log_printers_date ON LOG_PRINTERS (DATE);

CREATE TABLE log_sessions (
    USUARIO TEXT,
    EQUIPO TEXT,
    TIME_START TEXT,
    TIME_END TEXT
);
CREATE INDEX ix_log_sessions_start ON log_sessions (TIME_START);

CREATE TABLE log_service (
    EQUIPO TEXT,
    IP TEXT,
    TYPE INTEGER,
    TIME TEXT
);
CREATE INDEX ix_log_service_time ON log_service (TIME);

-- Bound by the console without further use.
CREATE TABLE copias (
    CODIGO TEXT,
    DESCRIPCION TEXT,
    PRECIO NUMERIC,
    NUM_COPIAS INTEGER
);

CREATE TABLE impresoras (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    Nom TEXT,
    cod_Art TEXT,
    Mon_local INTEGER,
    gen_tick INTEGER
);

CREATE TABLE contador (
    num_ticket INTEGER
);

CREATE TABLE udart (
    UD REAL
);

-- The built-in supervisor (every permission, empty password) and the one settings row.
INSERT INTO OPERADORES (NOMBRE, PASS, ACCESOQM, ACCESOCONF, CONFPUE, GRUPOS, DETCONT, DESADM, APAGA1, DESACTIVA, APAGATODOS, CONFOP, ACCESOINF, DISINFORMES, ACCESOVISOR)
    VALUES ('ADMIN', '', 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
INSERT INTO opciones DEFAULT VALUES;
