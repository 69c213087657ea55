-- Palvorin database, SQL Server form.
-- Names compare under the database's default (case-insensitive) collation; passwords use a
-- case-sensitive one. Run by hand with: sqlcmd -d sql_plv_2009 -i sqlserver.sql

-- The reports' day function: its argument at midnight of the same day.
CREATE FUNCTION dbo.DateOnly(@d datetime) RETURNS datetime AS BEGIN RETURN DATEADD(dd, 0, DATEDIFF(dd, 0, @d)) END
GO

CREATE TABLE puestos (
    id int IDENTITY(1,1) PRIMARY KEY,
    npuesto smallint,
    ip nvarchar(16),
    passvnc nvarchar(15) COLLATE Latin1_General_CS_AS,
    ip1 int,
    ip2 int,
    ip3 int,
    ip4 int,
    host nvarchar(40),
    estado int,
    sinconex nvarchar(2) DEFAULT '0',
    tiempointercambio int,
    cuenta nvarchar(20),
    pass nvarchar(20) COLLATE Latin1_General_CS_AS,
    cerraraut bit DEFAULT 0,
    descuento int,
    mac nvarchar(20),
    libre nvarchar(1),
    grupo int DEFAULT 0,
    volumen int DEFAULT 0,
    aci bit DEFAULT 0,
    CreditoImpresion int,
    PausarImpresion bit DEFAULT 0,
    CreditoTiempo int,
    NivelSeguridad int,
    SeguridadUsuario int
);
CREATE INDEX ix_puestos_host ON puestos (host);
CREATE INDEX ix_puestos_mac ON puestos (mac);
CREATE INDEX ix_puestos_grupo ON puestos (grupo);

CREATE TABLE grupos (
    ID int IDENTITY(1,1) PRIMARY KEY,
    Nombre nvarchar(50)
);
CREATE INDEX ix_grupos_nombre ON grupos (Nombre);

CREATE TABLE OPERADORES (
    ID int IDENTITY(1,1) PRIMARY KEY,
    NOMBRE nvarchar(30) NOT NULL UNIQUE,
    PASS nvarchar(10) COLLATE Latin1_General_CS_AS DEFAULT '',
    ACCESOQM bit DEFAULT 0,
    ACCESOCONF bit DEFAULT 0,
    CONFPUE bit DEFAULT 0,
    GRUPOS bit DEFAULT 0,
    DETCONT bit DEFAULT 0,
    DESADM bit DEFAULT 0,
    APAGA1 bit DEFAULT 0,
    DESACTIVA bit DEFAULT 0,
    APAGATODOS bit DEFAULT 0,
    CONFOP bit DEFAULT 0,
    ACCESOINF bit DEFAULT 0,
    DISINFORMES bit DEFAULT 0,
    ACCESOVISOR bit DEFAULT 0
);

CREATE TABLE opciones (
    idioma smallint DEFAULT 0,
    ping int DEFAULT 0,
    activate_filter_http bit DEFAULT 0,
    activate_filter_http_users bit DEFAULT 0,
    activate_filter_http_equipos bit DEFAULT 0,
    type_filter_http smallint DEFAULT 0,
    type_filter_http_users smallint DEFAULT 0,
    type_filter_http_equipos smallint DEFAULT 0,
    activate_filter_apps bit DEFAULT 0,
    activate_filter_apps_users bit DEFAULT 0,
    activate_filter_apps_equipos bit DEFAULT 0,
    type_filter_apps smallint DEFAULT 0,
    type_filter_apps_users smallint DEFAULT 0,
    type_filter_apps_equipos smallint DEFAULT 0,
    activate_filter_windows bit DEFAULT 0,
    activate_filter_windows_users bit DEFAULT 0,
    activate_filter_windows_equipos bit DEFAULT 0,
    type_filter_windows smallint DEFAULT 0,
    type_filter_windows_users smallint DEFAULT 0,
    type_filter_windows_equipos smallint DEFAULT 0,
    activate_filter_printers bit DEFAULT 0,
    activate_filter_printers_users bit DEFAULT 0,
    activate_filter_printers_equipos bit DEFAULT 0,
    type_filter_printers smallint DEFAULT 0,
    type_filter_printers_users smallint DEFAULT 0,
    type_filter_printers_equipos smallint DEFAULT 0
);

CREATE TABLE FILTERS (
    TYPE int NOT NULL,
    HTTP nvarchar(255),
    USUARIO nvarchar(255),
    EQUIPO nvarchar(255),
    APP nvarchar(255),
    [WINDOW] nvarchar(255),
    PRINTER nvarchar(255)
);
CREATE INDEX ix_filters_type ON FILTERS (TYPE);

-- Activity logs, written from outside the programs.
CREATE TABLE LOG_HTTP (
    ID int IDENTITY(1,1) PRIMARY KEY,
    USUARIO nvarchar(255),
    EQUIPO nvarchar(255),
    DATE datetime,
    DOMINIO nvarchar(255),
    URL nvarchar(max),
    ESTADO int DEFAULT 0
);
CREATE INDEX ix_log_http_date ON LOG_HTTP (DATE, DOMINIO);

CREATE TABLE LOG_APPS (
    USUARIO nvarchar(255),
    EQUIPO nvarchar(255),
    PATH nvarchar(260),
    VERSION nvarchar(255),
    TIME_START datetime,
    TIME_END datetime,
    ALLOWED int DEFAULT 1
);
CREATE INDEX ix_log_apps_start ON LOG_APPS (TIME_START);

CREATE TABLE LOG_WINDOWS (
    USUARIO nvarchar(255),
    EQUIPO nvarchar(255),
    PATH nvarchar(260),
    VERSION nvarchar(255),
    TITLE nvarchar(max),
    TIME_START datetime,
    TIME_END datetime
);
CREATE INDEX ix_log_windows_start ON LOG_WINDOWS (TIME_START);

CREATE TABLE LOG_PRINTERS (
    USUARIO nvarchar(255),
    EQUIPO nvarchar(255),
    PRINTER nvarchar(255),
    DATE datetime,
    DOCUMENTO nvarchar(max),
    COPIES int,
    PAGES int,
    ALLOWED int DEFAULT 1
);
CREATE INDEX ix_log_printers_date ON LOG_PRINTERS (DATE);

CREATE TABLE log_sessions (
    USUARIO nvarchar(255),
    EQUIPO nvarchar(255),
    TIME_START datetime,
    TIME_END datetime
);
CREATE INDEX ix_log_sessions_start ON log_sessions (TIME_START);

CREATE TABLE log_service (
    EQUIPO nvarchar(255),
    IP nvarchar(16),
    TYPE int,
    TIME datetime
);
CREATE INDEX ix_log_service_time ON log_service (TIME);

-- Bound by the console without further use.
CREATE TABLE copias (
    CODIGO nvarchar(20),
    DESCRIPCION nvarchar(50),
    PRECIO money,
    NUM_COPIAS int
);

CREATE TABLE impresoras (
    ID int IDENTITY(1,1) PRIMARY KEY,
    Nom nvarchar(30),
    cod_Art nvarchar(20),
    Mon_local int,
    gen_tick int
);

CREATE TABLE contador (
    num_ticket int
);

CREATE TABLE udart (
    UD float
);

-- The agents' role: workstation agents and log writers may add rows to the activity logs and
-- close their own open intervals (TIME_END), and nothing else. To find the rows to close they
-- read only the columns that name an interval, and nothing of OPERADORES, puestos or the
-- settings. A login for it, as a sysadmin:
--   CREATE LOGIN palvorin_agent1 WITH PASSWORD = '...';
--   then in the database: CREATE USER palvorin_agent1 FOR LOGIN palvorin_agent1;
--   ALTER ROLE palvorin_agent ADD MEMBER palvorin_agent1;
IF DATABASE_PRINCIPAL_ID('palvorin_agent') IS NULL EXEC('CREATE ROLE palvorin_agent');
GRANT INSERT ON LOG_HTTP TO palvorin_agent;
GRANT INSERT ON LOG_APPS TO palvorin_agent;
GRANT INSERT ON LOG_WINDOWS TO palvorin_agent;
GRANT INSERT ON LOG_PRINTERS TO palvorin_agent;
GRANT INSERT ON log_sessions TO palvorin_agent;
GRANT INSERT ON log_service TO palvorin_agent;
GRANT SELECT (EQUIPO, USUARIO, TIME_START, TIME_END), UPDATE (TIME_END) ON LOG_APPS TO palvorin_agent;
GRANT SELECT (EQUIPO, USUARIO, TIME_START, TIME_END), UPDATE (TIME_END) ON LOG_WINDOWS TO palvorin_agent;
GRANT SELECT (EQUIPO, USUARIO, TIME_START, TIME_END), UPDATE (TIME_END) ON log_sessions TO palvorin_agent;

-- The built-in supervisor (every permission, empty password) and the one settings row.
INSERT INTO OPERADORES (NOMBRE, PASS, ACCESOQM, ACCESOCONF, CONFPUE, GRUPOS, DETCONT, DESADM, APAGA1, DESACTIVA, APAGATODOS, CONFOP, ACCESOINF, DISINFORMES, ACCESOVISOR)
    VALUES ('ADMIN', '', 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
INSERT INTO opciones DEFAULT VALUES;
GO
