-- Phrase database, MS SQL Server. Column order matters.
SET QUOTED_IDENTIFIER ON
GO
CREATE TABLE [users] ([uid] int IDENTITY(1,1) PRIMARY KEY, [value] nvarchar(127) NULL)
GO
CREATE TABLE [workgroups] ([wid] int IDENTITY(1,1) PRIMARY KEY, [value] nvarchar(127) NULL)
GO
CREATE TABLE [domains] ([did] int IDENTITY(1,1) PRIMARY KEY, [value] nvarchar(127) NULL)
GO
CREATE TABLE [data] (
  [id] nvarchar(36) NOT NULL PRIMARY KEY NONCLUSTERED,
  [pid] nvarchar(36) NULL DEFAULT NULL,
  [owner] int NULL DEFAULT NULL FOREIGN KEY REFERENCES [users] ([uid]),
  [lastmoduser] int NULL DEFAULT NULL FOREIGN KEY REFERENCES [users] ([uid]),
  [color] int NULL DEFAULT 0,
  [icon] int NULL DEFAULT NULL,
  [createdate] datetime2 DEFAULT GETUTCDATE(),
  [moddate] datetime2 DEFAULT GETUTCDATE(),
  [pos] int NULL DEFAULT 0,
  [datatype] smallint NULL DEFAULT 4,
  [desc] nvarchar(127) NULL,
  [atexttype] smallint NULL DEFAULT 0,
  [allowedapps] nvarchar(512) NULL,
  [declinedapps] nvarchar(512) NULL,
  [timingtype] smallint NULL DEFAULT 0,
  [timinginterval] smallint NULL DEFAULT 0,
  [pastetarget] int DEFAULT 0,
  [pasteparams] nvarchar(512) NULL,
  [hint] nvarchar(max) NULL,
  [cm] smallint NULL DEFAULT 0,
  [editlid] int DEFAULT 1,
  [tag] int NULL DEFAULT -1,
  [restorepath] nvarchar(max) NULL,
  [comment] nvarchar(512) NULL DEFAULT NULL,
  [trigger] varbinary(max) NULL DEFAULT NULL,
  [rowid] int NOT NULL UNIQUE CLUSTERED IDENTITY(1,1))
GO
CREATE TABLE [folders] (
  [id] nvarchar(36) FOREIGN KEY REFERENCES [data] ([id]) ON DELETE CASCADE,
  [popupvis] smallint NULL DEFAULT -1, [active] smallint NULL DEFAULT -1, [istemplate] smallint NULL DEFAULT 0,
  [info] nvarchar(max) NULL, [ltextadd] nvarchar(512) NULL, [rtextadd] nvarchar(512) NULL,
  [sortfield] smallint DEFAULT 0, [sortdir] smallint DEFAULT 0, [sortmode] smallint DEFAULT 0,
  [sortfield2] smallint DEFAULT -2, [sortdir2] smallint DEFAULT 0,
  [constr] nvarchar(max) NULL, [querystr] nvarchar(max) NULL, [fieldmap] nvarchar(max) NULL,
  [cachedyndata] smallint NOT NULL DEFAULT 0, [cachedate] datetime2 NULL)
GO
CREATE TABLE [files] (
  [id] nvarchar(36) FOREIGN KEY REFERENCES [data] ([id]) ON DELETE CASCADE,
  [popupvis] smallint NULL DEFAULT -1, [active] smallint NULL DEFAULT -1,
  [info] nvarchar(max) NULL, [ltextadd] nvarchar(512) NULL, [rtextadd] nvarchar(512) NULL,
  [sortfield] smallint DEFAULT 0, [sortdir] smallint DEFAULT 0, [sortmode] smallint DEFAULT 0,
  [sortfield2] smallint DEFAULT -2, [sortdir2] smallint DEFAULT 0,
  [password] nvarchar(127) NULL, [passcheck] int NULL DEFAULT 0, [localpath] nvarchar(127) NULL,
  [networkpath] nvarchar(127) NULL, [urlpath] nvarchar(127) NULL, [ftppath] nvarchar(127) NULL,
  [sqlpath] nvarchar(127) NULL, [filetype] smallint NULL DEFAULT 0, [doudp] smallint NULL DEFAULT 0,
  [syncdate] datetime2 DEFAULT GETUTCDATE(), [chid] int DEFAULT 0, [hubchrowid] int DEFAULT 0)
GO
CREATE TABLE [levels] ([lid] int IDENTITY(1,1) PRIMARY KEY, [hk] int NULL DEFAULT 0, [desc] nvarchar(127) NOT NULL,
  [abbr] nvarchar(16) NULL)
GO
CREATE TABLE [datalevels] (
  [id] nvarchar(36) FOREIGN KEY REFERENCES [data] ([id]) ON DELETE CASCADE,
  [lid] int NOT NULL FOREIGN KEY REFERENCES [levels] ([lid]) ON DELETE CASCADE,
  [desc] nvarchar(127) NULL)
GO
CREATE INDEX IX_DATALEVELS_IDLID ON [datalevels] ([id], [lid])
GO
CREATE TABLE [phrases] (
  [id] nvarchar(36) FOREIGN KEY REFERENCES [data] ([id]) ON DELETE CASCADE,
  [lid] int NOT NULL FOREIGN KEY REFERENCES [levels] ([lid]) ON DELETE CASCADE,
  [plain] nvarchar(max), [rtf] varbinary(max), [html] nvarchar(max), [rtf1] nvarchar(max), [rtfd] varbinary(max),
  [lang] nvarchar(127), [viewmode] smallint NULL DEFAULT 0)
GO
CREATE INDEX IX_PHRASES_IDLID ON [phrases] ([id], [lid])
GO
CREATE TABLE [vars] ([id] nvarchar(36) FOREIGN KEY REFERENCES [data] ([id]) ON DELETE CASCADE,
  [value] int DEFAULT 0, [inc] int DEFAULT 1)
GO
CREATE TABLE [embfiles] ([fid] int IDENTITY(1,1) PRIMARY KEY,
  [id] nvarchar(36) FOREIGN KEY REFERENCES [data] ([id]) ON DELETE CASCADE,
  [lid] int NOT NULL FOREIGN KEY REFERENCES [levels] ([lid]) ON DELETE CASCADE,
  [type] smallint DEFAULT 0, [data] varbinary(max), [filename] nvarchar(127) NOT NULL)
GO
CREATE TABLE [floats] ([id] nvarchar(36) FOREIGN KEY REFERENCES [data] ([id]) ON DELETE CASCADE,
  [uid] int NOT NULL FOREIGN KEY REFERENCES [users] ([uid]) ON DELETE CASCADE,
  [x] int NOT NULL DEFAULT 0, [y] int NOT NULL DEFAULT 0, [width] int NOT NULL DEFAULT 96,
  [height] int NOT NULL DEFAULT 20)
GO
CREATE TABLE [datausers] ([id] nvarchar(36) FOREIGN KEY REFERENCES [data] ([id]) ON DELETE CASCADE,
  [uid] int NOT NULL FOREIGN KEY REFERENCES [users] ([uid]) ON DELETE CASCADE, [rights] smallint NOT NULL)
GO
CREATE TABLE [dataworkgroups] ([id] nvarchar(36) FOREIGN KEY REFERENCES [data] ([id]) ON DELETE CASCADE,
  [wid] int NOT NULL FOREIGN KEY REFERENCES [workgroups] ([wid]) ON DELETE CASCADE, [rights] smallint NOT NULL)
GO
CREATE TABLE [datadomains] ([id] nvarchar(36) FOREIGN KEY REFERENCES [data] ([id]) ON DELETE CASCADE,
  [did] int NOT NULL FOREIGN KEY REFERENCES [domains] ([did]) ON DELETE CASCADE, [rights] smallint NOT NULL)
GO
CREATE TABLE [editusers] ([id] nvarchar(36),
  [lid] int FOREIGN KEY REFERENCES [levels] ([lid]) ON DELETE CASCADE,
  [uid] int FOREIGN KEY REFERENCES [users] ([uid]) ON DELETE CASCADE,
  [editdate] datetime2 DEFAULT GETUTCDATE(), [uguid] nvarchar(36))
GO
CREATE INDEX IDX_EDITID ON [editusers] ([id])
GO
CREATE TABLE [options] ([oid] int IDENTITY(1,1) PRIMARY KEY, [version] int,
  [historynum] smallint DEFAULT 100, [historydays] smallint DEFAULT 0)
GO
CREATE TABLE [datahistory] ([hid] int IDENTITY(1,1) PRIMARY KEY,
  [id] nvarchar(36) FOREIGN KEY REFERENCES [data] ([id]),
  [lid] int FOREIGN KEY REFERENCES [levels] ([lid]) ON DELETE CASCADE,
  [lastmoduser] int NULL, [color] int NULL DEFAULT 0, [icon] int NULL DEFAULT NULL, [moddate] datetime2,
  [desc] nvarchar(127) NULL, [atexttype] smallint NULL DEFAULT 0, [allowedapps] nvarchar(512) NULL,
  [declinedapps] nvarchar(512) NULL, [timingtype] smallint NULL DEFAULT 0, [timinginterval] smallint NULL DEFAULT 0,
  [pastetarget] int DEFAULT 0, [pasteparams] nvarchar(512) NULL, [hint] nvarchar(max) NULL,
  [tag] int NULL DEFAULT -1, [comment] nvarchar(512) NULL, [trigger] varbinary(max) NULL)
GO
CREATE TABLE [phraseshistory] ([hid] int NOT NULL FOREIGN KEY REFERENCES [datahistory] ([hid]) ON DELETE CASCADE,
  [plain] nvarchar(max), [rtf] varbinary(max), [html] nvarchar(max), [rtf1] nvarchar(max), [rtfd] varbinary(max),
  [viewmode] smallint NULL DEFAULT 0)
GO
CREATE TABLE [historyfiles] ([hid] int FOREIGN KEY REFERENCES [datahistory] ([hid]) ON DELETE CASCADE,
  [type] smallint DEFAULT 0, [data] varbinary(max), [filename] nvarchar(127) NOT NULL)
GO
CREATE TABLE [userstats] ([id] nvarchar(36) FOREIGN KEY REFERENCES [data] ([id]) ON DELETE CASCADE,
  [uid] int NOT NULL FOREIGN KEY REFERENCES [users] ([uid]) ON DELETE CASCADE,
  [count] int DEFAULT 0, [synccount] int DEFAULT 1, [lastexec] datetime2 DEFAULT GETUTCDATE())
GO
CREATE INDEX IX_USERSTATS_IDUID ON [userstats] ([id], [uid])
GO
CREATE TABLE [tags] ([tid] int IDENTITY(1,1) PRIMARY KEY, [name] nvarchar(127))
GO
CREATE INDEX IX_TAGS_NAME ON [tags] ([name])
GO
CREATE TABLE [datatags] ([id] nvarchar(36) FOREIGN KEY REFERENCES [data] ([id]) ON DELETE CASCADE,
  [tid] int FOREIGN KEY REFERENCES [tags] ([tid]) ON DELETE CASCADE)
GO
CREATE TABLE [taglevels] ([tid] int FOREIGN KEY REFERENCES [tags] ([tid]) ON DELETE CASCADE,
  [lid] int FOREIGN KEY REFERENCES [levels] ([lid]) ON DELETE CASCADE, [name] nvarchar(127))
GO
CREATE INDEX IX_TAGLEVELS_TIDLID ON [taglevels] ([tid], [lid])
GO
CREATE TABLE [comments] ([cid] int IDENTITY(1,1) PRIMARY KEY,
  [id] nvarchar(36) FOREIGN KEY REFERENCES [data] ([id]) ON DELETE CASCADE,
  [uid] int NOT NULL FOREIGN KEY REFERENCES [users] ([uid]) ON DELETE CASCADE,
  [lid] int FOREIGN KEY REFERENCES [levels] ([lid]) ON DELETE CASCADE,
  [flag] int DEFAULT 0, [commentdate] datetime2 DEFAULT GETUTCDATE(), [moddate] datetime2 DEFAULT GETUTCDATE(),
  [text] nvarchar(max))
GO
CREATE TABLE [deleteditems] ([rowid] int NOT NULL UNIQUE IDENTITY(1,1), [id] nvarchar(36),
  [deldate] datetime2 DEFAULT GETUTCDATE(), [desc] nvarchar(127) NULL, [datatype] smallint DEFAULT 4)
GO
CREATE TABLE [syncedchanges] ([filename] nvarchar(max), [uuid] nvarchar(36), [syncdate] datetime2 DEFAULT GETUTCDATE())
GO
-- Deleting nodes removes their descendants and their history first.
CREATE TRIGGER DELETEDATA_CONST ON [data] INSTEAD OF DELETE AS
BEGIN
  SET NOCOUNT ON;
  DECLARE @ids TABLE ([id] nvarchar(36) PRIMARY KEY);
  INSERT INTO @ids SELECT [id] FROM deleted;
  WHILE @@ROWCOUNT > 0
    INSERT INTO @ids SELECT d.[id] FROM [data] d JOIN @ids i ON d.[pid] = i.[id]
      WHERE d.[id] NOT IN (SELECT [id] FROM @ids);
  DELETE FROM [datahistory] WHERE [id] IN (SELECT [id] FROM @ids);
  DELETE FROM [data] WHERE [id] IN (SELECT [id] FROM @ids);
END
GO
-- A content change (cm = -1) of a phrase archives the old rows; the count and
-- age limits of the options apply to the changed nodes only.
CREATE TRIGGER DATA_SETDATES_UPD ON [data] AFTER UPDATE AS
BEGIN
  SET NOCOUNT ON;
  UPDATE d SET [moddate] = GETUTCDATE() FROM [data] d JOIN inserted i ON i.[id] = d.[id] WHERE i.[cm] = -1;
  DECLARE @map TABLE ([hid] int, [id] nvarchar(36), [lid] int);
  INSERT INTO [datahistory] ([id], [lid], [lastmoduser], [moddate], [color], [icon], [desc], [atexttype],
    [timingtype], [timinginterval], [allowedapps], [declinedapps], [comment], [trigger])
  OUTPUT INSERTED.[hid], INSERTED.[id], INSERTED.[lid] INTO @map
  SELECT o.[id], CASE WHEN EXISTS (SELECT 1 FROM [levels] l WHERE l.[lid] = i.[editlid]) THEN i.[editlid] ELSE 1 END,
    o.[lastmoduser], o.[moddate], o.[color], o.[icon], o.[desc], o.[atexttype], o.[timingtype], o.[timinginterval],
    o.[allowedapps], o.[declinedapps], o.[comment], o.[trigger]
  FROM deleted o JOIN inserted i ON i.[id] = o.[id]
  WHERE o.[datatype] = 4 AND i.[cm] = -1 AND o.[createdate] IS NOT NULL AND o.[moddate] IS NOT NULL
    AND EXISTS (SELECT 1 FROM [phrases] p WHERE p.[id] = i.[id] AND p.[lid] = i.[editlid]);
  INSERT INTO [phraseshistory] ([hid], [plain], [rtf], [html], [rtf1], [rtfd], [viewmode])
    SELECT m.[hid], p.[plain], p.[rtf], p.[html], p.[rtf1], p.[rtfd], p.[viewmode]
    FROM @map m JOIN [phrases] p ON p.[id] = m.[id] AND p.[lid] = m.[lid];
  INSERT INTO [historyfiles] ([hid], [type], [data], [filename])
    SELECT m.[hid], e.[type], e.[data], e.[filename] FROM @map m JOIN [embfiles] e ON e.[id] = m.[id] AND e.[lid] = m.[lid];
  DECLARE @num int = (SELECT MAX([historynum]) FROM [options]);
  DECLARE @days int = (SELECT MAX([historydays]) FROM [options]);
  IF @num > 0
    DELETE h FROM [datahistory] h JOIN (SELECT [hid], ROW_NUMBER() OVER (PARTITION BY [id] ORDER BY [moddate] DESC, [hid] DESC) AS n
      FROM [datahistory] WHERE [id] IN (SELECT [id] FROM @map)) r ON r.[hid] = h.[hid] WHERE r.n > @num;
  IF @days > 0
    DELETE FROM [datahistory] WHERE [id] IN (SELECT [id] FROM @map) AND [moddate] < DATEADD(day, -@days, GETUTCDATE());
END
GO
CREATE TRIGGER COM_SETDATES_UPD ON [comments] AFTER UPDATE AS
BEGIN
  SET NOCOUNT ON;
  UPDATE c SET [moddate] = GETUTCDATE() FROM [comments] c JOIN inserted i ON i.[cid] = c.[cid];
END
GO
CREATE PROCEDURE STARTEDIT (@id nvarchar(36), @lid int, @auid int, @guid nvarchar(36)) AS
BEGIN
  SET NOCOUNT ON;
  DELETE FROM [editusers] WHERE [uid] = @auid AND [uguid] = @guid;
  INSERT INTO [editusers] ([id], [lid], [uid], [uguid]) VALUES (@id, @lid, @auid, @guid);
END
GO
CREATE FUNCTION dbo.DecodeUTF8String (@value varchar(max)) RETURNS nvarchar(max) AS
BEGIN
  DECLARE @result nvarchar(max) = N'', @i int = 1, @len int = DATALENGTH(@value), @b int;
  WHILE @i <= @len
  BEGIN
    SET @b = ASCII(SUBSTRING(@value, @i, 1));
    IF @b < 128
      SELECT @result = @result + NCHAR(@b), @i = @i + 1;
    ELSE IF @b BETWEEN 192 AND 223
      SELECT @result = @result + NCHAR(((@b & 31) * 64) | (ASCII(SUBSTRING(@value, @i + 1, 1)) & 63)), @i = @i + 2;
    ELSE
      SELECT @result = @result + NCHAR(((@b & 15) * 4096) | ((ASCII(SUBSTRING(@value, @i + 1, 1)) & 63) * 64)
        | (ASCII(SUBSTRING(@value, @i + 2, 1)) & 63)), @i = @i + 3;
  END
  RETURN @result;
END
GO
