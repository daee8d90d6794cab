-- Statistics database, MS SQL Server. Column order matters.
SET QUOTED_IDENTIFIER ON
GO
CREATE TABLE [domains] ([did] int IDENTITY(1,1) PRIMARY KEY CLUSTERED, [name] nvarchar(127) NULL)
GO
CREATE TABLE [users] (
  [uid] int IDENTITY(1,1) PRIMARY KEY,
  [did] int NULL CONSTRAINT [FK_DIDREF] FOREIGN KEY REFERENCES [domains] ([did]) ON DELETE CASCADE,
  [name] nvarchar(127) NULL,
  [groups] nvarchar(max) NULL,
  [speed] smallint DEFAULT 0,
  [loan] decimal(6,2) DEFAULT 0)
GO
CREATE TABLE [files] ([fid] int IDENTITY(1,1) PRIMARY KEY, [guid] nvarchar(36) NULL)
GO
CREATE TABLE [descriptions] (
  [descid] int IDENTITY(1,1) PRIMARY KEY,
  [fid] int NULL CONSTRAINT [FK_DESCFIDREF] FOREIGN KEY REFERENCES [files] ([fid]) ON DELETE CASCADE,
  [dataid] nvarchar(36) NULL,
  [name] nvarchar(127) NULL,
  CONSTRAINT [UC_FIDDATAID] UNIQUE ([fid], [dataid]))
GO
CREATE TABLE [actions] (
  [aid] int IDENTITY(1,1) PRIMARY KEY,
  [uid] int NULL CONSTRAINT [FK_UIDREF] FOREIGN KEY REFERENCES [users] ([uid]) ON DELETE CASCADE,
  [fid] int NULL CONSTRAINT [FK_FIDREF] FOREIGN KEY REFERENCES [files] ([fid]) ON DELETE CASCADE,
  [pid] nvarchar(36) NULL,
  [parenttype] int DEFAULT 0,
  [dataid] nvarchar(36) NULL,
  [datatype] smallint DEFAULT 0,
  [action] int NULL,
  [actiondata] int DEFAULT 0,
  [actiondata2] int DEFAULT 0,
  [actiondatastr] nvarchar(127) NULL,
  [actiondatastr2] nvarchar(127) NULL,
  [date] datetime2 DEFAULT GETUTCDATE())
GO
CREATE TABLE [options] ([oid] int IDENTITY(1,1) PRIMARY KEY, [version] int NULL)
GO
