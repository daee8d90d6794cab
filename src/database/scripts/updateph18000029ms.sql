-- Phrase database, MS SQL: the set-based history trigger of the node table.
IF OBJECT_ID('DATA_SETDATES_UPD', 'TR') IS NOT NULL DROP TRIGGER DATA_SETDATES_UPD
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
