-- Account set, version 6: the entry time is the entry time again, and the amounts a note can be
-- given stay within what makes sense, whichever client writes them.
--
-- The header trigger stamped lrsj on every write, because it doubled as the guard against two
-- editors overwriting each other; so an audit, a payment, a discount or a batch settlement
-- rewrote the entry time of old notes. lrsj is now stamped on insert and when a statement sets
-- it (the editor's own update does), and the guard is a column of its own:
--   bbh  the row's version, 0 on insert and one more on every write of the row
-- Entry times already rewritten by earlier writes cannot be recovered.
--
-- Amounts: neither a discount nor a received amount is negative, and the discount is not more
-- than the note's amount, so the receivable (yinsje = djje - yhje) is never made negative by a
-- discount. A return note (negative lines, so a negative amount) stays possible without a
-- discount. Notes that broke these rules before keep their values: only a write that changes
-- the amounts concerned is held to them, so such a note can still be audited, voided, deleted
-- or corrected.

alter table shdzb add bbh integer default 0 not null;
commit;

create exception zn_discount_negative '优惠金额不能为负数！';
create exception zn_received_negative '已收金额不能为负数！';
create exception zn_discount_too_large '优惠金额不能大于单据金额！';

SET TERM ^ ;

create or alter trigger shdzb_biu for shdzb active before insert or update position 0 as
begin
  new.yinsje = coalesce(new.djje, 0) - coalesce(new.yhje, 0);
  if (inserting) then
  begin
    new.lrsj = current_timestamp;
    new.bbh = 0;
    new.yx = 1;
    new.ysh = 0;
    new.sh = null;
    new.shsj = null;
    new.mxts = 0;
    new.mxsl = 0;
    new.mxje = 0;
  end
  else
  begin
    -- A statement may stamp the entry time, never choose it.
    if (new.lrsj is distinct from old.lrsj) then
      new.lrsj = current_timestamp;
    new.bbh = old.bbh + 1;
  end
end^

-- After the names' checks (position 1), so that the receivable is the one stored.
create trigger shdzb_biu_amounts for shdzb active before insert or update position 2 as
begin
  if ((inserting or new.yhje is distinct from old.yhje) and new.yhje < 0) then
    exception zn_discount_negative;
  if ((inserting or new.yisje is distinct from old.yisje) and new.yisje < 0) then
    exception zn_received_negative;
  if ((inserting or new.yhje is distinct from old.yhje or new.djje is distinct from old.djje)
      and new.yhje > 0 and new.yinsje < 0) then
    exception zn_discount_too_large;
end^

SET TERM ; ^

grant usage on exception zn_discount_negative to role zn_app;
grant usage on exception zn_received_negative to role zn_app;
grant usage on exception zn_discount_too_large to role zn_app;

create or alter view shdzbst as
select z.lsh, z.djbh, z.ddh, z.khmc, z.shr, z.shdh, z.shdz, z.jsr, z.cydw, z.cyr, z.cydh,
       z.ydhm, z.ysfy, z.djje, z.yisje, z.yhje, z.yinsje, z.fphm, z.ywrq, z.lrsj, z.czy, z.bz,
       z.yx, z.sh, z.shsj, z.ysh, z.mxts, z.mxsl, z.mxje, z.bbh,
       (select w.lbbh from wldwzl w where w.dwmc = z.khmc) as wldwlbbh,
       (select y.lbbh from ygzl y where y.ygxm = z.jsr) as yglbbh,
       coalesce(z.yinsje, 0) - coalesce(z.yisje, 0) as ysye,
       cast(case when coalesce(z.yinsje, 0) - coalesce(z.yisje, 0) <= 0 then 1 else 0 end
            as smallint) as yjq
from shdzb z;

-- Last, so that a database whose upgrade was cut short is not taken for upgraded.
insert into zn_schema (version) values (6);
